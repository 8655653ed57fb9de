#!/usr/bin/env bash
# A write path that fails in a real terminal: F8 on an area whose file list
# cannot be deleted (read-only) ends the program with run-time error 5 naming
# the file, after the area's record was cleared (the next start offers to roll
# the erase back), and leaves the terminal as
# it was: normal screen, cursor shown, keypad modes off, canonical input
# with echo.
# Usage: write_error.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-write-error-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 6 --users 10 >/dev/null || term_fail "vardo-sample failed"
LIST="$DIR/bbs/FILEBASE/AREA1/FLH00001.BBS"
chmod 444 "$LIST"
cp "$DIR/bbs/FILES.EZY" "$DIR/FILES.EZY.before"

term_start "$TERM_NAME" bash -c "env EZY=$DIR/bbs PLOVER=1 XDG_STATE_HOME=$DIR/state $BUILD/vardo; echo EXIT=\$?; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 30" \
  || term_fail "tmux did not start"
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
term_keys Enter
term_wait_for "[EZY]:filegrp.ezy" || term_fail "no file groups"
term_keys Down Enter
term_wait_for "#00001-" || term_fail "area 1 not listed"
term_keys F8
term_wait_for "EXIT=5" || term_fail "F8 did not end the program with run-time error 5"
term_expect_screen "RuNTiMe eRRoR 5" "run-time error line"
# The line is longer than the terminal: joined again, it names the file.
term_tmux capture-pane -p -J -t "$TERM_SESSION" | grep -q 'RuNTiMe eRRoR 5 .*\\AREA1\\FLH00001\.BBS$' \
  || term_fail "the error line does not name the file"
term_wait_for "icanon" || term_fail "no stty line"
term_capture | grep -q -- "-icanon" && term_fail "terminal left in raw mode"
term_capture | grep -q -- "-echo" && term_fail "terminal left without echo"

flags="$(term_tmux display-message -p -t "$TERM_SESSION" '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}')"
[[ "$flags" == "0 1 0 0" ]] || term_fail "terminal modes not restored (alternate cursor keypad keypad-cursor: $flags)"

# The area's record was cleared before the deletion failed; its list is still there.
[[ -f "$LIST" ]] || term_fail "the read-only list was deleted"
[[ "$(head -c 128 "$DIR/bbs/FILES.EZY" | tr -d '\0' | wc -c)" == 0 ]] || term_fail "area 1's record was not cleared"
cmp -s "$DIR/bbs/FILES.EZY" "$DIR/FILES.EZY.before" && term_fail "FILES.EZY unchanged"
term_finish
