#!/usr/bin/env bash
# Copy and move in a real terminal, with the keys tmux sends: F5 copies an
# area, C-F6 moves an area with its path, S-F6 moves an area and the path of
# its number; the screen and the files follow. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-transfer-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 6 --users 10 >/dev/null || term_fail "vardo-sample failed"
LISTS="$DIR/bbs/FILEBASE/AREA1"

# The byte at a position of a file, in decimal.
byte_at() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
term_keys Enter
term_wait_for "[EZY]:filegrp.ezy" || term_fail "no file groups"

# Left pane on area 5, right pane on area 7, the left one active.
term_keys Enter Down Down Down Down Tab Enter Down Down Down Down Down Down Tab
term_wait_for "#00007-Sysop Utilities" || term_fail "the areas are not listed"

term_keys F5
term_wait_for "#00007-Communications Programs" || term_fail "F5 did not copy area 5 onto area 7"
[[ "$(byte_at "$DIR/bbs/FILES.EZY" $((6 * 128 + 41)))" == 7 ]] || term_fail "the copy is not bound to path 7"

# The cursors stand one lower: area 6 onto area 8 with its path.
term_keys C-F6
term_wait_for "#00008-BBS Software & Doors" || term_fail "C-F6 did not move area 6 to 8"
term_wait_for "#00006-[UnUsed]" || term_fail "C-F6 did not free area 6"
[[ ! -e "$LISTS/FLH00006.BBS" && -s "$LISTS/FLH00008.BBS" ]] || term_fail "C-F6 did not move the file list"
[[ "$(byte_at "$DIR/bbs/FILEPATH.EZY" $((7 * 256 + 133)))" == 8 ]] || term_fail "path 8 does not carry its number"

# Area 7 (the copy of area 5) and path 7 onto number 9.
term_keys S-F6
term_wait_for "#00009-Communications Programs" || term_fail "S-F6 did not move area 7 to 9"
term_wait_for "#00007-[UnUsed]" || term_fail "S-F6 did not free area 7"
[[ ! -e "$LISTS/FLH00007.BBS" && -s "$LISTS/FLH00009.BBS" ]] || term_fail "S-F6 did not move the file list"
[[ "$(byte_at "$DIR/bbs/FILEPATH.EZY" $((8 * 256 + 133)))" == 9 ]] || term_fail "S-F6 did not move path 7 to 9"
[[ "$(byte_at "$DIR/bbs/FILES.EZY" $((8 * 128 + 41)))" == 9 ]] || term_fail "area 9 does not name path 9"
term_expect_screen "[EZY]:files.ezy" "S-F6 did not end on the area view"

term_keys F10
term_wait_gone "[EZY]:files.ezy" || term_fail "F10 did not leave the file manager"
term_wait_for "FILE-MANAGER" || term_fail "no main menu after F10"
term_finish
