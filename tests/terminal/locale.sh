#!/usr/bin/env bash
# Outside a UTF-8 locale (LC_ALL=C) no byte above 127 reaches the terminal,
# from the first screen to the lines printed at the end: the boxes come in the
# terminal's own line drawing, the rest as ASCII.
# Usage: locale.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-locale-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" >/dev/null || term_fail "the sample installation was not written"

# The program starts once everything it sends is recorded.
term_start "$TERM_NAME" bash -c "while [ ! -e $DIR/go ]; do sleep 0.05; done; env LC_ALL=C EZY=$DIR/bbs $BUILD/vardo; echo EXIT=\$?.; sleep 30" \
  || term_fail "tmux did not start"
term_tmux pipe-pane -o -t "$TERM_SESSION" "cat > $DIR/sent" || term_fail "the pane's output is not recorded"
touch "$DIR/go"
term_wait_for "SPACE/PAGE" || term_fail "no title screen"
# The file manager's lists of groups and areas, then back and out.
term_keys Enter
term_wait_for "#001-Utilities" || term_fail "no file groups"
term_keys Down Enter
term_wait_for "#00001-" || term_fail "no file areas"
term_keys Escape
term_wait_for "#001-Utilities" || term_fail "Esc did not go back to the groups"
term_keys Escape
term_wait_for "MESSAGE-MANAGER" || term_fail "Esc did not go back to the main menu"
term_keys F10
term_wait_for "EXIT=0." || term_fail "F10 did not end the program"
term_expect_screen "Goodbye." "the closing line"
term_tmux pipe-pane -t "$TERM_SESSION"
[[ -s "$DIR/sent" ]] || term_fail "nothing was recorded"
above="$(LC_ALL=C tr -d '\000-\177' < "$DIR/sent" | wc -c)"
[[ "$above" == 0 ]] || term_fail "$above bytes above 127 reached the terminal"
# The menu box's top edge (a corner, lines, a tee), the line-drawing set switched on.
grep -qaF -- "lqqqqqqqqqqqqqqqqw" "$DIR/sent" && grep -qaF -- "$(tput -T "$TERM_NAME" smacs)" "$DIR/sent" \
  || term_fail "the menu box is not in the terminal's line drawing"
term_finish
