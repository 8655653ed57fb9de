#!/usr/bin/env bash
# Whatever way the program ends, the terminal is left in its defaults: the
# whole screen scrolls, the main screen shows, the cursor is on, keypad,
# insert, mouse and bracketed-paste modes are off and text comes in plain colours.
# Checked at 80 x 25 and at a larger size, after Esc, SIGTERM, SIGHUP and a
# run-time error, by tmux's own view of the pane.
# Usage: restore.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-restore-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" >/dev/null || term_fail "the sample installation was not written"
mkdir "$DIR/short"
cp "$DIR/bbs/CONFIG.EZY" "$DIR/short/"
head -c 100 "$DIR/bbs/CONSTANT.EZY" > "$DIR/short/CONSTANT.EZY"

# The program is the grandchild of the pane's shell: bash -c, then vardo.
program_pid() {
  local sh_pid
  sh_pid="$(term_program_pid)"
  pgrep -P "$sh_pid" | head -n 1
}

# The exit status of each way out.
declare -A STATUS=([esc]=0 [term]=143 [hup]=129 [error]=100)

# run_case COLS ROWS WAY: WAY is esc, term, hup or error.
run_case() {
  local cols="$1" rows="$2" way="$3" ezy="$DIR/bbs" name="$1x$2 $3"
  [[ "$way" == error ]] && ezy="$DIR/short"
  term_cleanup
  TERM_SOCKET="vardo-test-$$-$cols-$way"
  TERM_COLS="$cols" TERM_ROWS="$rows" term_start "$TERM_NAME" bash -c \
    "env EZY=$ezy $BUILD/vardo; s=\$?; echo; echo EXIT=\$s.; stty sane; cat -v" || term_fail "$name: tmux did not start"
  case "$way" in
    esc)
      term_wait_for "SPACE/PAGE" || term_fail "$name: no title screen"
      term_keys Escape ;;
    term|hup)
      term_wait_for "SPACE/PAGE" || term_fail "$name: no title screen"
      kill -s "${way^^}" "$(program_pid)" ;;
  esac
  term_wait_for "EXIT=" || term_fail "$name: the program did not end"
  term_expect_screen "EXIT=${STATUS[$way]}." "$name: exit status"
  local flags want
  flags="$(term_tmux display-message -p -t "$TERM_SESSION" \
    '#{scroll_region_upper},#{scroll_region_lower} alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag},#{keypad_cursor_flag} insert=#{insert_flag} mouse=#{mouse_any_flag},#{mouse_sgr_flag}')"
  want="0,$((rows - 1)) alt=0 cursor=1 keypad=0,0 insert=0 mouse=0,0"
  [[ "$flags" == "$want" ]] || term_fail "$name: terminal left as \"$flags\", not \"$want\""
  # Text printed afterwards carries no colour or attribute of the program's.
  term_capture_escapes | grep "EXIT=" | grep -q $'\e' && term_fail "$name: attributes left set"
  # A paste into the shell's next program arrives without paste brackets.
  term_paste "pasted-text"
  term_wait_for "pasted-text" || term_fail "$name: the paste did not arrive"
  term_capture | grep -qF "[200~" && term_fail "$name: bracketed paste left on"
  return 0
}

for size in "80 25" "100 40"; do
  for way in esc term hup error; do
    run_case $size "$way"
  done
done
term_finish
