#!/usr/bin/env bash
# Terminals without an alternate screen (the Linux console, VT100, VT220,
# ANSI) keep whatever the program leaves on them. Asked to end (SIGTERM,
# SIGINT, SIGQUIT), the program leaves the screen as its own ways out do:
# cleared, the shell's next line at the top. While it runs, a cursor that
# the terminal cannot hide waits in the screen's last cell after every
# frame, not wherever the last change ended.
# Usage: no_alternate_screen.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-noalt-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" >/dev/null || term_fail "the sample installation was not written"
if infocmp -1 "$TERM_NAME" | grep -q "civis="; then can_hide=1; else can_hide=0; fi

# The program is the grandchild of the pane's shell: bash -c, then vardo.
program_pid() {
  local sh_pid
  sh_pid="$(term_program_pid)"
  pgrep -P "$sh_pid" | head -n 1
}

# cursor: "column,row,shown" as tmux has it for the pane (0-based).
cursor() { term_tmux display-message -p -t "$TERM_SESSION" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# expect_parked WHAT: the cursor is hidden, or waits in the last cell.
expect_parked() {
  local at waited=0
  while :; do
    at="$(cursor)"
    if (( can_hide )); then [[ "$at" == *,0 ]] && return 0; else [[ "$at" == 79,24,1 ]] && return 0; fi
    (( waited++ < 20 )) || term_fail "$1: the cursor is at $at"
    sleep 0.1
  done
}

for sig in TERM INT QUIT; do
  term_cleanup
  TERM_SOCKET="vardo-test-$$-$sig"
  term_start "$TERM_NAME" bash -c "env EZY=$DIR/bbs $BUILD/vardo 2>/dev/null; echo EXIT=\$?.; sleep 30" \
    || term_fail "$sig: tmux did not start"
  term_wait_for "SPACE/PAGE" || term_fail "$sig: no title screen"
  expect_parked "the title screen"
  if [[ "$sig" == TERM ]]; then
    # A frame that changes a few cells mid-screen: the highlight moves down.
    term_keys Down
    term_wait_for "MESSAGE-MANAGER" || term_fail "no main menu"
    expect_parked "after a key"
  fi
  kill -s "$sig" "$(program_pid)"
  term_wait_for "EXIT=" || term_fail "SIG$sig did not end the program"
  # The shell may first say how its job ended ("Terminated", "Quit").
  term_capture | head -n 3 | grep -q "EXIT=" || term_fail "SIG$sig: the shell's line is not at the top"
  term_capture | grep -q -e "FILE-MANAGER" -e "SPACE/PAGE" -e "VARDO" && term_fail "SIG$sig left the program's screen"
done
term_finish
