#!/usr/bin/env bash
# The protocol, user and application manager in a real terminal: the kind
# pop-up through Space, F2 and Alt-D, users with their details, a help page,
# keys that do nothing here, and leaving with Esc. Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-pua-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "PROT/USER/APPL" || term_fail "no main menu"

term_keys Down Down Enter
term_wait_for "[EZY]:protocol.ezy" || term_fail "no protocols after Enter on PROT/USER/APPL"
term_wait_for "#01-Zmodem" || term_fail "protocol 1 missing"
term_wait_for "#06-[UnUsed]" || term_fail "the free protocol is not shown as [UnUsed]"

term_keys Space
term_wait_for "[PV]:vx-one.dat" || term_fail "Space did not show the pop-up with the add-on's kinds"
term_expect_screen "[PV]:lastcall.pv" "the pop-up lacks the add-on's callers"
term_keys Down Enter
term_wait_for "[EZY]:users.bbs/usersext.bbs" || term_fail "Down and Enter in the pop-up did not open the users"
term_wait_for "#00001-" || term_fail "user 1 not listed"
term_wait_gone "[PV]:vx-one.dat" || term_fail "the pop-up stayed on screen"

term_keys F2
term_wait_for "[PV]:vx-kick.bbs" || term_fail "F2 did not show the pop-up"
term_keys Down Down Enter
term_wait_for " [PV]:lastcall.pv " || term_fail "the pop-up did not open the callers"

term_keys M-d
term_wait_for "[PV]:vx-appl.bbs" || term_fail "Alt-D did not show the pop-up"
term_keys Escape
term_wait_gone "[PV]:vx-appl.bbs" || term_fail "Esc did not close the pop-up"
term_wait_for " [PV]:lastcall.pv " || term_fail "Esc in the pop-up did not keep the kind"

# Ctrl-F6 and Shift-F6 do nothing here.
sleep 0.3
before="$(term_capture_escapes)"
term_keys C-F6 S-F6 S-F5
sleep 0.5
[[ "$(term_capture_escapes)" == "$before" ]] || term_fail "a key that does nothing here changed the screen"

term_keys Tab F1
term_wait_for "ENTER,E - EDIT ENTRY" || term_fail "F1 on the protocols did not show their help page"
term_keys Escape
term_wait_gone "ENTER,E - EDIT ENTRY" || term_fail "Esc did not close the help page"

term_keys Escape
term_wait_gone "[EZY]:protocol.ezy" || term_fail "Esc did not leave the manager"
term_wait_for "PROT/USER/APPL" || term_fail "no main menu after leaving"
term_keys Escape
term_expect_end "Esc at the main menu did not end the program"
term_finish
