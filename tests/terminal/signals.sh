#!/usr/bin/env bash
# The terminal comes back on every way out: a fatal signal, a hang-up, and a
# suspend (which also repaints on resume and asks for the mouse again). Runs
# the terminal test screen of unit_tests inside tmux and looks at the
# terminal's modes afterwards.
# Usage: signals.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

WORK="$(mktemp -d /tmp/vardo-signals-XXXXXX)"
term_at_exit 'rm -rf "$WORK"'

# Runs the test screen, then records the terminal's modes as the program left them.
start_screen() {
  term_cleanup
  TERM_SOCKET="vardo-test-$$-$1"
  term_start "$TERM_NAME" sh -c \
    'env VARDO_LIVE_KEYLOG="$1" "$2" --gtest_filter="TerminalLive.*"; s=$?; stty -a > "$3"; exit $s' \
    sh "$WORK/keys.$1" "$BUILD/unit_tests" "$WORK/stty.$1" || term_fail "tmux did not start"
  term_wait_for READY || term_fail "$1: the test screen never appeared"
}

# wait_file FILE: waits until FILE is there and not empty.
wait_file() {
  local waited=0
  while (( waited < TERM_TIMEOUT * 10 )); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# mouse_modes: "standard,sgr" as tmux has them for the pane (1,1 while the program runs).
mouse_modes() { term_tmux display-message -p -t "$TERM_SESSION" '#{mouse_standard_flag},#{mouse_sgr_flag}'; }

modes_restored() {
  local f="$WORK/stty.$1"
  [[ -s "$f" ]] || return 1
  grep -qw -- "icanon" "$f" && grep -qw -- "echo" "$f" && grep -qw -- "isig" "$f" && grep -qw -- "icrnl" "$f"
}

# The program is the grandchild of the pane's shell: sh -c, then env's exec.
program_pid() {
  local sh_pid
  sh_pid="$(term_program_pid)"
  pgrep -P "$sh_pid" | head -n 1
}

# A fatal signal: the handler restores the terminal, then the signal ends the program.
start_screen term
kill -TERM "$(program_pid)"
term_wait_end || term_fail "SIGTERM did not end the program"
[[ "$(term_exit_status)" == 143 ]] || term_fail "SIGTERM: status $(term_exit_status), not 143"
modes_restored term || term_fail "SIGTERM left the terminal in raw mode: $(cat "$WORK/stty.term")"
[[ "$(mouse_modes)" == 0,0 ]] || term_fail "SIGTERM left the mouse mode on"
term_wait_gone READY 2 || term_fail "SIGTERM left the program's screen up"

# A crash restores the terminal the same way.
start_screen segv
kill -SEGV "$(program_pid)"
term_wait_end || term_fail "SIGSEGV did not end the program"
modes_restored segv || term_fail "SIGSEGV left the terminal in raw mode"
[[ "$(mouse_modes)" == 0,0 ]] || term_fail "SIGSEGV left the mouse mode on"

# A hang-up ends the program quietly at its key wait.
start_screen hup
kill -HUP "$(program_pid)"
term_wait_end || term_fail "SIGHUP did not end the program"
[[ "$(term_exit_status)" == 129 ]] || term_fail "SIGHUP: status $(term_exit_status), not 129"
modes_restored hup || term_fail "SIGHUP left the terminal in raw mode"
[[ "$(mouse_modes)" == 0,0 ]] || term_fail "SIGHUP left the mouse mode on"

# Suspend leaves the screen and the raw mode; resume comes back and repaints.
# It needs a shell with job control, as at a prompt (a stop in an orphaned
# process group is discarded): this one resumes the job after two seconds.
# suspend_and_resume NAME HOW: HOW is "signal" (SIGTSTP sent to the program)
# or "key" (the terminal's suspend key, Ctrl-Z).
suspend_and_resume() {
  local name="$1" how="$2"
  term_cleanup
  TERM_SOCKET="vardo-test-$$-$name"
  term_start "$TERM_NAME" bash -c \
    'set -m; env VARDO_LIVE_KEYLOG="$1" "$2" --gtest_filter="TerminalLive.*"; s=$?
     while [ "$s" -gt 128 ] && jobs %1 >/dev/null 2>&1; do stty -a > "$3.stopped"; sleep 2; fg %1; s=$?; done
     stty -a > "$3"; exit $s' \
    bash "$WORK/keys.$name" "$BUILD/unit_tests" "$WORK/stty.$name" || term_fail "tmux did not start"
  term_wait_for READY || term_fail "$name: the test screen never appeared"
  [[ "$(mouse_modes)" == 1,1 ]] || term_fail "$name: the mouse mode is not on at the start"
  if [[ "$how" == key ]]; then
    term_keys C-z
  else
    kill -TSTP "$(program_pid)"
  fi
  term_wait_gone READY 2 || term_fail "$name: the suspend did not leave the program's screen"
  wait_file "$WORK/stty.$name.stopped" || term_fail "$name: the job did not stop"
  modes_restored "$name.stopped" || term_fail "$name: the suspended program left the terminal in raw mode"
  [[ "$(mouse_modes)" == 0,0 ]] || term_fail "$name: the suspended program left the mouse mode on"
  term_wait_for READY || term_fail "$name: resuming did not repaint the screen"
  [[ "$(mouse_modes)" == 1,1 ]] || term_fail "$name: resuming did not ask for the mouse again"
  term_keys F5 C-q
  term_wait_end || term_fail "$name: the program did not take keys after resuming"
  [[ "$(cat "$WORK/keys.$name")" == "0 63 17 " ]] || term_fail "$name: keys after resuming: $(cat "$WORK/keys.$name")"
  modes_restored "$name" || term_fail "$name: the normal end left the terminal in raw mode"
  [[ "$(mouse_modes)" == 0,0 ]] || term_fail "$name: the normal end left the mouse mode on"
}
suspend_and_resume tstp signal
# Ctrl-Z stops the job as in any program; it never arrives as a key.
suspend_and_resume ctrlz key
term_finish
