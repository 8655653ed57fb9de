#!/usr/bin/env bash
# The mouse in a real terminal: the program asks for SGR mouse reports, a
# click on a pane line moves that pane's cursor, a double-click on an area
# opens its file list, a click on "F10 QUIT" leaves the manager and then the
# program, and the terminal's mouse mode is off again afterwards.
# Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-mouse-XXXXXX)"
trap 'term_cleanup; rm -rf "$DIR"' EXIT
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 12 --users 10 >/dev/null || term_fail "vardo-sample failed"

# mouse_modes: "standard,sgr,motion" as tmux has them for the pane.
mouse_modes() { term_tmux display-message -p -t "$TERM_SESSION" '#{mouse_standard_flag},#{mouse_sgr_flag},#{mouse_all_flag}'; }
# click X Y / double_click X Y: the left button's press and release as the terminal reports them.
click() { term_text $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }
double_click() { term_text $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"$'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }

term_start "$TERM_NAME" env EZY="$DIR/bbs" PLOVER=1 "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "FILE-MANAGER" || term_fail "no main menu"
[[ "$(mouse_modes)" == 1,1,0 ]] || term_fail "mouse modes at the main menu: $(mouse_modes), not 1,1,0"

# FILE-MANAGER is highlighted: a click on it runs it.
click 10 4
term_wait_for "[EZY]:filegrp.ezy" || term_fail "a click on the highlighted FILE-MANAGER did not run it"

# A double-click on group 0 opens its areas; a click on the fourth area puts
# the cursor there, which the details above the panes show.
double_click 10 12
term_wait_for "[EZY]:files.ezy" || term_fail "a double-click on a group did not open its areas"
term_wait_for "AREANAME" || term_fail "no details of the first area"
click 10 15
term_wait_for "#00004" || term_fail "a click on the fourth area did not move the cursor there"

# A double-click on the area opens its file list.
double_click 10 15
term_wait_for "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "a double-click on an area did not open its file list"
term_wait_for "FILENAME" || term_fail "no details of the first file"

# "F10 QUIT" on the legend leaves the manager, and at the main menu the program.
click 35 25
term_wait_gone "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy" || term_fail "a click on F10 QUIT did not leave the file manager"
term_wait_for "FILE-MANAGER" || term_fail "no main menu after F10 QUIT"
# Two clicks on one cell within 400 ms are a double-click, whose second
# press does not quit a second time.
sleep 0.5
click 35 25
term_expect_end "a click on F10 QUIT at the main menu did not end the program"
term_wait_end || term_fail "the program did not end"
[[ "$(mouse_modes)" == 0,0,0 ]] || term_fail "mouse modes after the end: $(mouse_modes), not 0,0,0"
term_finish
