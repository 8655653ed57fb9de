#!/usr/bin/env bash
# Real keys and the real screen: the terminal backend inside tmux under the
# given TERM shows CP437 glyphs (hostile data included) and turns the keys
# tmux sends into DOS bytes; pastes and mouse reports stay out of the keys;
# resizes redraw; the mouse mode is off again at the end.
# Usage: keys.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

LOG="$(mktemp /tmp/vardo-keys-XXXXXX)"
term_at_exit 'rm -f "$LOG"'

term_start "$TERM_NAME" env VARDO_LIVE_KEYLOG="$LOG" "$BUILD/unit_tests" --gtest_filter='TerminalLive.*' \
  || term_fail "tmux did not start"
term_wait_for READY || term_fail "the test screen never appeared"

term_expect_screen "GLYPHS:←░█⌂☺" "CP437 glyphs"
term_expect_screen "DATA:←[2J←]0;x•¢31m" "data bytes shown as glyphs"
term_capture_escapes | grep -q "COLOUR" || term_fail "colour line missing"

# tmux key name, then the DOS bytes it must arrive as.
KEYS=(
  F1 "0 59"      F5 "0 63"      F6 "0 64"      F8 "0 66"      F10 "0 68"
  S-F1 "0 84"    S-F5 "0 88"    S-F6 "0 89"    C-F5 "0 98"    C-F6 "0 99"
  C-F8 "0 101"   M-F1 "0 104"   M-F10 "0 113"
  Up "0 72"      Down "0 80"    Left "0 75"    Right "0 77"
  Home "0 71"    End "0 79"     PPage "0 73"   NPage "0 81"   IC "0 82"   DC "0 83"
  Tab "9"        BTab "0 15"    Enter "13"     BSpace "8"     C-c "3"
  M-d "0 32"     M-x "0 45"     Escape "27"
)
expected=""
for ((i = 0; i < ${#KEYS[@]}; i += 2)); do
  term_keys "${KEYS[i]}"
  expected+="${KEYS[i+1]} "
done
# A lone Esc is told from Alt with a letter by the pause after it, so the
# letters wait until the Esc has been read (a loaded machine may be slow to read).
waited=0
until [[ "$(cat "$LOG")" == *"27 " ]]; do
  (( waited++ < TERM_TIMEOUT * 10 )) || term_fail "Esc did not arrive (log: $(cat "$LOG"))"
  sleep 0.1
done
term_text "aZ;é"
expected+="97 90 59 130 "

# A paste reaches only the paste channel, even when it holds command letters.
term_paste "B@ ░"
expected+="P66,64,32,176, "
term_wait_for PASTED || term_fail "the paste was not delivered as a paste"

# A paste whose end marker never comes: after a second of silence what came
# is the paste, and the keys after it are keys again.
term_tmux send-keys -t "$TERM_SESSION" -H 1b 5b 32 30 30 7e 78 79
sleep 1.5
term_keys F5
expected+="P120,121, 0 63 "

# The mouse: reporting is on in the SGR form, without motion. A click and the
# wheel arrive as mouse events, never as keys; the other buttons, a report
# off the 80 x 25 screen and the old X10 form arrive as nothing at all.
modes="$(term_tmux display-message -p -t "$TERM_SESSION" '#{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_button_flag} #{mouse_all_flag}')"
[[ "$modes" == "1 1 0 0" ]] || term_fail "mouse modes while running: \"$modes\", not \"1 1 0 0\""
term_text $'\e[<0;12;7M\e[<0;12;7m'
term_text $'\e[<2;5;5M\e[<2;5;5m\e[<0;90;7M\e[M !!\e[<65;80;25M'
expected+="M0,12,7 M3,80,25 "
term_wait_for "MOUSE 80,25" || term_fail "the mouse events did not arrive (log: $(cat "$LOG"))"

# Too small: a notice; large enough again: the program's screen is back.
term_resize 60 20
term_wait_for "80 x 25" || term_fail "no notice in a small terminal"
term_expect_screen "60 x 20" "the notice names the size it has"
term_resize 100 30
term_wait_for "GLYPHS:" || term_fail "the screen did not come back after the resize"

term_keys C-q
expected+="17 "
term_wait_end || term_fail "the program did not end on Ctrl-Q (log: $(cat "$LOG"))"

got="$(cat "$LOG")"
if [[ "$got" != "$expected" ]]; then
  echo "FAIL: keys arrived differently"
  echo "expected: $expected"
  echo "got:      $got"
  exit 1
fi
modes="$(term_tmux display-message -p -t "$TERM_SESSION" '#{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_any_flag}')"
[[ "$modes" == "0 0 0" ]] || term_fail "mouse modes left on after the end: \"$modes\""
status="$(term_exit_status)"
[[ "$status" == 0 ]] || term_fail "the program ended with status $status"
term_finish
