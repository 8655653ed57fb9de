#!/usr/bin/env bash
# Undo in a real terminal: F8 erases an area with its file list, U and y put
# both back. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-undo-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"
LIST="$(find "$DIR/bbs" -name FLH00003.BBS | head -1)"
[[ -n "$LIST" ]] || term_fail "the sample has no file list for area 3"
cp "$LIST" "$DIR/list-before"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 XDG_STATE_HOME="$DIR/state" "$BUILD/vardo" ||
  term_fail "tmux did not start"
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
term_keys Enter
term_wait_for "[EZY]:filegrp.ezy" || term_fail "no file groups"
term_keys Down Enter
term_wait_for "#00003-" || term_fail "area 3 not listed"
AREA_LINE="$(term_capture | grep -o '#00003-[^│]*' | head -1 | sed 's/ *$//')"
[[ "$AREA_LINE" != *"[UnUsed]"* ]] || term_fail "area 3 is free in the sample"

term_keys Down Down F8
term_wait_for "#00003-[UnUsed]" || term_fail "F8 did not erase area 3"
[[ ! -e "$LIST" ]] || term_fail "F8 left area 3's file list"

term_keys u
term_wait_for "undo ERASE AREA #3? Y/N" || term_fail "U did not ask"
term_keys y
term_wait_for "undone: ERASE AREA #3" || term_fail "no word that the erase was undone"
term_wait_for "$AREA_LINE" || term_fail "area 3 is not back: $AREA_LINE"
cmp -s "$LIST" "$DIR/list-before" || term_fail "area 3's file list is not back as it was"

term_keys Up Enter
term_wait_for "FILENAME" || term_fail "area 3's file list does not open"
term_keys Escape F10
term_wait_for "FILE-MANAGER" || term_fail "no main menu after F10"
term_keys Escape
term_wait_end || term_fail "Esc at the main menu did not end the program"
term_finish
