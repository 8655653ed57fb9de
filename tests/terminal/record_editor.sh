#!/usr/bin/env bash
# The record editor in a real terminal: E on a file area, a name typed and a
# paste into it, Esc, and the list shows the new name; the bytes are on disk.
# Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-ed-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
term_keys Enter
term_wait_for "#001-Utilities" || term_fail "no file groups"
term_keys Enter
term_wait_for "#00001-" || term_fail "no file areas"
term_keys Down
term_keys E
term_wait_for "Attribute byte" || term_fail "E did not open the editor on the area"
term_wait_for "mlistez" || term_fail "the flag labels are not shown"

# Enter on the name: the line editor with its fill characters.
term_keys Enter
term_wait_for "░░░" || term_fail "the line editor shows no fill characters"
for _ in $(seq 1 30); do term_tmux send-keys -t "$TERM_SESSION" BSpace; done
sleep 0.3
term_text "Renamed"
# A paste with a line end in it is typed, never taken as Enter.
term_paste $'Area\rX'
term_wait_for "RenamedAreaX" || term_fail "typed and pasted text not in the field"
term_keys Enter
term_wait_for "RenamedAreaX  " || term_fail "Enter did not store the name"
term_keys Escape
term_wait_gone "Attribute byte" || term_fail "Esc did not leave the editor"
term_wait_for "#00002-RenamedAreaX" || term_fail "the list does not show the new name"

# Area 2 is record 1: its name's characters follow the length byte at 128.
[[ "$(dd if="$DIR/bbs/FILES.EZY" bs=1 skip=129 count=12 2>/dev/null)" == "RenamedAreaX" ]] \
  || term_fail "FILES.EZY record 1 does not hold the new name"

term_keys F10
term_wait_for "FILE-MANAGER" || term_fail "no main menu after F10"
term_keys Escape
term_wait_end || term_fail "the program did not end"
term_finish
