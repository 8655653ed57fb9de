#!/usr/bin/env bash
# The message manager in a real terminal: groups, areas, the headers of one
# area, the keys that do nothing here, the way back out, and panes left
# showing nothing that come back once the group file does. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-mm-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

term_start "$TERM_NAME" env EZY="$DIR/bbs" "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "MESSAGE-MANAGER" || term_fail "no main menu"

term_keys Down Enter
term_wait_for "[EZY]:msggrp.ezy" || term_fail "no message groups after Enter on MESSAGE-MANAGER"
term_wait_for "#000-[GLOBAL]" || term_fail "group 0 is not listed as [GLOBAL]"
term_wait_for "#001-TaraNet Echoes" || term_fail "group 1 missing"
term_wait_for "#003-[UnUsed]" || term_fail "the free group is not shown as [UnUsed]"

term_keys Down Enter
term_wait_for "[EZY]:messages.ezy" || term_fail "Enter on a group did not open the message areas"
term_wait_for "AREANAME" || term_fail "no AREANAME label"
term_wait_for "#00001-" || term_fail "area 1 not listed"

term_keys Enter
term_wait_for "[EZY]:mhXXXXX.ezy/mtXXXXX.ezy" || term_fail "Enter on an area did not open its headers"
term_wait_gone "AREANAME" || term_fail "the labels stay over the headers"

# Space, Shift-F5, Shift-F6 and F1 do nothing on the message kinds.
sleep 0.3
before="$(term_capture_escapes)"
term_keys Space S-F5 S-F6 F1 X Y
sleep 0.5
[[ "$(term_capture_escapes)" == "$before" ]] || term_fail "a key that does nothing here changed the screen"

term_keys Escape
term_wait_for "[EZY]:messages.ezy" || term_fail "Esc on the headers did not return to the areas"
term_keys Escape
term_wait_gone "[EZY]:messages.ezy" || term_fail "Esc on the areas did not return to the groups"
term_keys Escape
term_wait_gone "[EZY]:msggrp.ezy" || term_fail "Esc with both panes on the groups did not leave"
term_wait_for "MESSAGE-MANAGER" || term_fail "no main menu after leaving"

# Without the group file each pane says so and is left showing nothing; Esc
# tries the groups again, and they come back with the file.
mv "$DIR/bbs/MSGGRP.EZY" "$DIR/MSGGRP.EZY"
term_keys Enter
term_wait_for "FILE NOT FOUND - RETURNING TO LAST WINDOW-TYPE" || term_fail "no message for the missing group file"
term_text x
sleep 0.3
term_text x
term_wait_gone "FILE NOT FOUND" || term_fail "the messages did not close"
term_wait_for " None " || term_fail "the panes do not show None"
mv "$DIR/MSGGRP.EZY" "$DIR/bbs/MSGGRP.EZY"
term_keys Escape
term_wait_for "[EZY]:msggrp.ezy" || term_fail "Esc on an empty pane did not reopen the groups"
term_keys Tab Enter
both=""
for _ in $(seq 1 50); do
  if [[ "$(term_capture | grep -oF "[EZY]:msggrp.ezy" | wc -l)" == 2 ]]; then both=1; break; fi
  sleep 0.1
done
[[ -n "$both" ]] || term_fail "Enter on the other empty pane did not open the groups"
term_keys F10
term_wait_gone "[EZY]:msggrp.ezy" || term_fail "F10 did not leave the message manager"
term_keys Escape
term_expect_end "Esc at the main menu did not end the program"
term_finish
