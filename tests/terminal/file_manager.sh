#!/usr/bin/env bash
# The file manager in a real terminal: groups, areas, paths, a file list, a
# help page, and the way back out. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-fm-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
# A screen is sent in pieces: every text looked for is waited for, since a
# capture may fall between the rows of one update.
term_wait_for "FILE-MANAGER" || term_fail "no main menu"

term_keys Enter
term_wait_for "[EZY]:filegrp.ezy" || term_fail "no file groups after Enter on FILE-MANAGER"
term_wait_for "#000-[GLOBAL]" || term_fail "group 0 is not listed as [GLOBAL]"
term_wait_for "#001-Utilities" || term_fail "group 1 missing"

term_keys Down Enter
term_wait_for "[EZY]:files.ezy" || term_fail "Enter on a group did not open the areas"
term_wait_for "AREANAME" || term_fail "no AREANAME label"
term_wait_for "#00001-" || term_fail "area 1 not listed"

term_keys Space
term_wait_for "[EZY]:filepath.ezy" || term_fail "Space did not show the path view"
term_wait_for "#00001-Z:" || term_fail "path 1 not listed"

term_keys Enter
term_wait_for "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "Enter on a path did not open its file list"
term_wait_for "FILENAME" || term_fail "no FILENAME label"
term_wait_for "UPLOADER" || term_fail "no UPLOADER label"
# The frame before it: the right pane's groups show an "[UnUsed]" of their own.
term_wait_for "│ [UnUsed]" || term_fail "the deleted file is not shown as [UnUsed]"

term_keys F1
term_wait_for "E - EDIT FILEDATA" || term_fail "F1 did not show the file help page"
term_wait_for "ESC - BACK TO AREAS/PATHS" || term_fail "file help page incomplete"
term_keys Enter
term_expect_screen "E - EDIT FILEDATA" "a key other than Esc closed the help page"
term_keys Escape
term_wait_gone "E - EDIT FILEDATA" || term_fail "Esc did not close the help page"
term_wait_for "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "the file list is not back after the help page"

term_keys Escape
term_wait_for "[EZY]:filepath.ezy" || term_fail "Esc on the file list did not return to the path view"

term_keys F10
term_wait_gone "[EZY]:filepath.ezy" || term_fail "F10 did not leave the file manager"
term_wait_for "FILE-MANAGER" || term_fail "no main menu after F10"

term_keys Escape
term_expect_end "Esc at the main menu did not end the program"
term_finish
