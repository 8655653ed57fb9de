#!/usr/bin/env bash
# The built program in a real terminal: the title screen, the main menu's
# keys, the ways out, and a run-time error that leaves the terminal usable.
# Usage: startup.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-startup-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" >/dev/null || term_fail "the sample installation was not written"

# Runs vardo under a shell that reports how it ended and what the terminal
# modes are afterwards.
start_vardo() {
  term_start "$TERM_NAME" bash -c "env EZY=$DIR/bbs $* $BUILD/vardo; echo EXIT=\$?; stty -a | tr ' ;' '\n\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' '; echo; sleep 30" \
    || term_fail "tmux did not start"
}

# The title screen with its status lines.
start_vardo PLOVER=1 TASK=3
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
# The key legend is the last row drawn: once it is there, the whole screen is.
term_wait_for "SPACE/PAGE" || term_fail "the title screen was not drawn whole"
term_expect_screen "VARDO" "title line"
term_expect_screen "■ extended.version v0.07 on Node #3" "node status line"
term_expect_screen "■ Plover found" "add-on status line"
term_expect_screen "■ EZYGAMMA detected [filegrp.ezy]" "file groups status line"
term_expect_screen "■ OS/2 not found" "OS/2 status line"
term_expect_screen "F1 HELP F5 COPY F6 MOVE F8 DEL F10 QUIT│E EDiT│USE CURSOR/TAB/POS/END/SPACE/PAGE" "key legend"
term_expect_screen "┌────────────────┬" "menu box"

# Down moves the highlight (black on light grey) to the second item.
highlighted() { term_capture_escapes | grep -F -- "$1" | grep -qE $'\e\\[(30;47|47;30|30m\e\\[47|47m\e\\[30)m?[^\e]*'"$1"; }
# wait_highlighted TEXT: waits until TEXT is highlighted.
wait_highlighted() {
  local waited=0
  until highlighted "$1"; do
    (( waited++ < TERM_TIMEOUT * 10 )) || return 1
    sleep 0.1
  done
}
highlighted "FILE-MANAGER" || term_fail "first item not highlighted"
term_keys Down
wait_highlighted "MESSAGE-MANAGER" || term_fail "Down did not move the highlight"

# F10 leaves with exit code 0 and the closing line; the terminal is back.
term_keys F10
term_wait_for "EXIT=0" || term_fail "F10 did not end the program with 0"
term_expect_screen "v0.07" "closing line"
term_wait_for "icanon" || term_fail "canonical mode restored (no stty line)"
term_capture | grep -q -- "-icanon" && term_fail "terminal left in raw mode"
term_capture | grep -qw -- "-echo" && term_fail "echo left off"
term_cleanup

# Esc leaves too.
start_vardo
term_wait_for "FILE-MANAGER" || term_fail "no main menu (second run)"
term_keys Escape
term_wait_for "EXIT=0" || term_fail "Esc did not end the program with 0"
term_cleanup

# A terminal without an alternate screen (the Linux console) is left
# cleared, with the closing line at the top, not the program's last screen.
term_start linux bash -c "env EZY=$DIR/bbs $BUILD/vardo; echo EXIT=\$?; sleep 30" || term_fail "tmux did not start"
term_wait_for "F1 HELP F5 COPY" || term_fail "no title screen on the console terminal"
term_keys Escape
term_wait_for "EXIT=0" || term_fail "Esc did not end the program on the console terminal"
term_capture | head -n 1 | grep -q "v0.07" || term_fail "closing line not at the top of a cleared screen"
term_capture | grep -q "FILE-MANAGER" && term_fail "the program's screen was left behind"
term_cleanup

# A terminal that cannot position the cursor is refused with a reason and status 1.
term_start "$TERM_NAME" bash -c "env TERM=dumb EZY=$DIR/bbs $BUILD/vardo; echo EXIT=\$?; sleep 30" || term_fail "tmux did not start"
term_wait_for "EXIT=" || term_fail "TERM=dumb: the program did not end"
term_expect_screen "EXIT=1" "TERM=dumb: exit status"
term_expect_screen "cannot position the cursor" "TERM=dumb: the reason"
term_capture | grep -q "v0.07" && term_fail "TERM=dumb: the program ran"
term_cleanup

# --help and --version answer on standard output and leave the screen alone.
term_start "$TERM_NAME" bash -c "$BUILD/vardo --version; echo V=\$?; $BUILD/vardo --help | head -n 1; echo H=\$?; sleep 30" \
  || term_fail "tmux did not start"
term_wait_for "H=0" || term_fail "--help did not exit with 0"
term_expect_screen "vardo extended.version v0.07" "--version text"
term_expect_screen "V=0" "--version exit code"
term_expect_screen "Usage: vardo" "--help text"
term_cleanup

# A CONSTANT.EZY of 100 bytes: run-time error 100 before the title screen,
# and a usable terminal afterwards.
head -c 100 "$DIR/bbs/CONSTANT.EZY" > "$DIR/short" && mv "$DIR/short" "$DIR/bbs/CONSTANT.EZY"
start_vardo
term_wait_for "EXIT=100" || term_fail "no exit code 100"
term_expect_screen "RuNTiMe eRRoR 100" "run-time error line"
term_expect_screen "CONSTANT.EZY" "the file named"
term_wait_for "icanon" || term_fail "canonical mode restored after the error (no stty line)"
term_capture | grep -q -- "-icanon" && term_fail "terminal left in raw mode after the error"
term_finish
