#!/usr/bin/env bash
# Tools #07 and #09 in a real terminal: the find's two prompts, its result
# list with the count in the title, a jump to one entry in the file manager
# and back to the list; the duplicates' groups marked with their sizes and C
# for the contents. `vardo find` and `vardo duplicates` on the same
# installation give the lines the lists show.
# Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-find-XXXXXX)"
trap 'term_cleanup; rm -rf "$DIR"' EXIT
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

EZY="$DIR/bbs" "$BUILD/vardo" find 'pas*' >"$DIR/found" 2>"$DIR/err"
status=$?
[[ "$status" == 0 ]] || term_fail "vardo find: exit status $status (0 expected)"
[[ ! -s "$DIR/err" ]] || term_fail "vardo find wrote to a standard error that is no terminal: $(cat "$DIR/err")"
count="$(wc -l <"$DIR/found")"
areas="$(cut -f1 "$DIR/found" | sort -u | wc -l)"
second="$(awk -F'\t' 'NR == 2 { printf "#%05d %s", $1, $3 }' "$DIR/found")"
second_file="$(awk -F'\t' 'NR == 2 { print $3 }' "$DIR/found")"
EZY="$DIR/bbs" "$BUILD/vardo" duplicates >"$DIR/dups" 2>/dev/null
dup_files="$(wc -l <"$DIR/dups")"
dup_groups="$(cut -f7 "$DIR/dups" | sort -u | wc -l)"
first_size="$(awk -F'\t' '$7 == 1' "$DIR/dups" | wc -l)"
first_dup="$(awk -F'\t' 'NR == 1 { printf "#%05d %s", $1, $3 }' "$DIR/dups")"
(( count > 1 && dup_files > 1 )) || term_fail "the sample has too little to find"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FIXING-TOOLS" || term_fail "no main menu"
term_keys Down Down Down Enter
term_wait_for "#07 FIND FILES" || term_fail "no #07 in the tools menu"
term_wait_for "#09 DUPLICATE FILES" || term_fail "no #09 in the tools menu"
term_keys Down Down Down Down Down Down Enter
term_wait_for "    FIND:" || term_fail "no FIND prompt"
term_text "pas*"
term_keys Enter
term_wait_for "    TEXT:" || term_fail "no TEXT prompt"
term_keys Enter
term_wait_for "FIND pas*: $count FILES IN $areas AREAS" || term_fail "no result list with $count files in $areas areas"
term_wait_for "$second" || term_fail "the list lacks \"$second\""

term_keys Down Enter
term_wait_for "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "Enter did not open the entry's file list"
term_wait_for "[EZY]:files.ezy" || term_fail "the right pane is not on the file areas"
term_wait_for "FILENAME" || term_fail "no file details"
term_wait_for " $second_file" || term_fail "the file list does not show $second_file"
term_keys F10
term_wait_for "FIND pas*: $count FILES" || term_fail "leaving the file manager did not return to the list"
term_keys Escape
term_wait_gone "FIND pas*" || term_fail "Esc did not leave the list"
term_wait_for "#07 FIND FILES" || term_fail "no tools menu after the list"

# #09: two entries further down.
term_keys Down Down Enter
term_wait_for "DUPLICATE NAMES: $dup_files FILES IN $dup_groups GROUPS" || term_fail "no list of $dup_files duplicates"
term_wait_for "${first_size}x   $first_dup" || term_fail "the first group is not marked ${first_size}x"
term_text "c"
term_wait_for "DUPLICATE CONTENTS:" || term_fail "C did not show the duplicates by content"
term_text "c"
term_wait_for "DUPLICATE NAMES: $dup_files FILES" || term_fail "C did not go back to the names"
term_keys Escape
term_wait_gone "DUPLICATE NAMES" || term_fail "Esc did not leave the list"
term_keys Escape Escape
term_expect_end "Esc at the main menu did not end the program"
term_finish
