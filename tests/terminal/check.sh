#!/usr/bin/env bash
# Tool #08 in a real terminal: the findings of the sample's planted
# disagreements in the result list, a jump to one entry in the file manager
# and back to the list, a fix asked with its count and written, and the way
# out; `vardo check` on the same installation gives the lines the list shows.
# Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-check-XXXXXX)"
trap 'term_cleanup; rm -rf "$DIR"' EXIT
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

# The command line first: it names the findings the list is to show.
EZY="$DIR/bbs" "$BUILD/vardo" check >"$DIR/findings" 2>"$DIR/err"
status=$?
[[ "$status" == 1 ]] || term_fail "vardo check: exit status $status (1 expected for findings)"
[[ ! -s "$DIR/err" ]] || term_fail "vardo check wrote to a standard error that is no terminal: $(cat "$DIR/err")"
count="$(wc -l <"$DIR/findings")"
size_file="$(awk -F'\t' '$1 == "SIZE" { print $4; exit }' "$DIR/findings")"
size_area="$(awk -F'\t' '$1 == "SIZE" { printf "%05d", $2; exit }' "$DIR/findings")"
missing_area="$(awk -F'\t' '$1 == "MISSING" { print $2; exit }' "$DIR/findings")"
[[ -n "$size_file" && -n "$missing_area" ]] || term_fail "the sample has no SIZE or MISSING finding"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FIXING-TOOLS" || term_fail "no main menu"
term_keys Down Down Down Enter
term_wait_for "#08 CHECK FILE BASE AGAINST DISK" || term_fail "no #08 in the tools menu"
term_keys Down Down Down Down Down Down Down Enter
term_wait_for "CHECK: $count FINDINGS IN 20 AREAS" || term_fail "no result list with $count findings"
term_wait_for "SIZE       #$size_area $size_file" || term_fail "the list lacks the SIZE finding"
term_wait_for "O OFFLINE (1 MISSING)" || term_fail "the status area does not offer the fixes"

# Down to the SIZE line (the list starts with area 10's MISSING), Enter.
line="$(awk -F'\t' '$1 == "SIZE" { print NR; exit }' "$DIR/findings")"
for _ in $(seq 2 "$line"); do term_keys Down; done
term_keys Enter
term_wait_for "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "Enter did not open the entry's file list"
term_wait_for "[EZY]:files.ezy" || term_fail "the right pane is not on the file areas"
term_wait_for "FILENAME" || term_fail "no file details"
# The cursor's entry is the one the finding names: its details name the file.
term_wait_for " $size_file" || term_fail "the file list does not show $size_file"
term_keys F10
term_wait_for "CHECK: $count FINDINGS IN 20 AREAS" || term_fail "leaving the file manager did not return to the list"

term_keys End Home
term_text "o"
term_wait_for "MARK 1 MISSING FILE OFFLINE? Y/N" || term_fail "O did not ask with the count"
term_text "y"
term_wait_for "1 CHANGED" || term_fail "the fix did not report its change"
term_wait_for "CHECK: $((count - 1)) FINDINGS IN 20 AREAS" || term_fail "the fixed finding is still listed"
EZY="$DIR/bbs" "$BUILD/vardo" check >"$DIR/after" 2>/dev/null
grep -q "^MISSING" "$DIR/after" && term_fail "the missing file is not marked offline on disk"

term_keys Escape
term_wait_gone "CHECK: " || term_fail "Esc did not leave the list"
term_wait_for "#08 CHECK FILE BASE AGAINST DISK" || term_fail "no tools menu after the list"
term_keys Escape Escape
term_expect_end "Esc at the main menu did not end the program"
term_finish
