#!/usr/bin/env bash
# The fixing-tools menu in a real terminal: the entries, the help page, the
# record editor on CONSTANT.EZY, the uploader rename with its two prompts and
# their results on disk, the way back out, and the end without a
# modem file. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-tools-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

# Occurrences of a name in the header files (uploaders and file names only).
count_in_headers() { cat "$DIR"/bbs/FILEBASE/AREA1/FLH*.BBS | LC_ALL=C grep -a -o -- "$1" | wc -l; }
sysops_before="$(count_in_headers Sysop)"
[[ "$sysops_before" -gt 0 ]] || term_fail "the sample has no Sysop uploads"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FIXING-TOOLS" || term_fail "no main menu"

term_keys Down Down Down Enter
# Entries are cut to 37 columns.
term_wait_for "#01 CONFIG.EZY or CONFIG.<NODE> editi " || term_fail "no tools menu"
term_wait_for "#10 [PV] LIST SAVE-BATCH FiLES" || term_fail "the tools menu lacks its last entry"

term_keys F1
term_wait_for "#04 change a SOURCE-uploadername to an NEW-uploadername" || term_fail "F1 did not show the tools help"
term_keys Escape
term_wait_gone "SOURCE-uploadername" || term_fail "Esc did not close the help page"

# #02: the record editor on CONSTANT.EZY; the system name gets "TEST" appended.
term_keys Down Enter
term_wait_for "System name" || term_fail "Enter on #02 did not open the record editor"
term_keys Down Enter
term_text "TEST"
term_keys Enter Escape
term_wait_gone "System name" || term_fail "Esc did not leave the record editor"
term_wait_for "#02 CONSTANT.EZY editing" || term_fail "the menu is not back after the editor"
tail -c +11 "$DIR/bbs/CONSTANT.EZY" | head -c 40 | LC_ALL=C grep -a -q TEST || term_fail "the system name was not written"

term_keys Down Down Enter
term_wait_for "FROM-NAME:" || term_fail "no FROM-NAME prompt"
term_text "sysop"
term_keys Enter
term_wait_for "TO-NAME:" || term_fail "no TO-NAME prompt"
term_text "Operator"
term_keys Enter
term_wait_gone "FROM-NAME:" || term_fail "the rename did not end"
[[ "$(count_in_headers Sysop)" == 0 ]] || term_fail "Sysop uploads left after the rename"
[[ "$(count_in_headers Operator)" == "$sysops_before" ]] || term_fail "not every Sysop upload became Operator"
term_expect_screen "#04 CHANGE UPLOADER NAMES" "the menu is not back after the rename"

term_text "d"
term_wait_gone "#04 CHANGE UPLOADER NAMES" || term_fail "d did not leave the tools menu"
term_wait_for "FIXING-TOOLS" || term_fail "no main menu after the tools"

term_keys Escape
term_expect_end "Esc at the main menu did not end the program"

# Without any MODEM file #03 ends the program with its message and exit code 0.
term_cleanup
rm -f "$DIR/bbs/MODEM.EZY"
term_start "$TERM_NAME" bash -c "env EZY=$DIR/bbs PLOVER=1 $BUILD/vardo; echo EXIT=\$?; sleep 30" \
  || term_fail "tmux did not start again"
term_wait_for "FIXING-TOOLS" || term_fail "no main menu on the second start"
term_keys Down Down Down Enter
term_wait_for "#03 MODEM.EZY or MODEM.<NODE> editing" || term_fail "no tools menu on the second start"
term_keys Down Down Enter
term_wait_for "EXIT=0" || term_fail "no exit with code 0 without a modem file"
term_expect_screen "■ Modem.node and modem.ezy not found" "no message about the missing modem file"
term_finish
