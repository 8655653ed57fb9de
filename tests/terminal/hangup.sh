#!/usr/bin/env bash
# Nothing leaves the program waiting for good: a pipe where CONFIG.EZY
# belongs is a run-time error at once, and a hang-up ends the program quietly
# while it waits for a locked CONFIG.EZY, whether the signal comes alone or
# with the terminal going away.
# Usage: hangup.sh BUILD_DIR TERM
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-hangup-XXXXXX)"
HOLDER_PID=""
stop_holder() {
  [[ -n "$HOLDER_PID" ]] && kill "$HOLDER_PID" 2>/dev/null
  exec 7>&- 2>/dev/null
  HOLDER_PID=""
  return 0
}
term_at_exit 'stop_holder; rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" >/dev/null || term_fail "the sample installation was not written"

start_vardo() {
  term_cleanup
  TERM_SOCKET="vardo-test-$$-$1"
  term_start "$TERM_NAME" bash -c "env EZY=$2 $BUILD/vardo; s=\$?; echo; echo EXIT=\$s.; stty -a | grep -qw icanon && echo COOKED; sleep 30" \
    || term_fail "$1: tmux did not start"
}

program_pid() {
  local sh_pid
  sh_pid="$(term_program_pid)"
  pgrep -P "$sh_pid" | head -n 1
}

# A FIFO as CONFIG.EZY: error 5 at once, the file named.
mkdir "$DIR/fifo"
cp "$DIR/bbs/CONSTANT.EZY" "$DIR/fifo/"
mkfifo "$DIR/fifo/CONFIG.EZY"
start_vardo fifo "$DIR/fifo"
term_wait_for "EXIT=" 5 || term_fail "fifo: the program waits on the pipe"
term_expect_screen "EXIT=5." "fifo: exit status"
term_expect_screen "RuNTiMe eRRoR 5" "fifo: run-time error line"
term_expect_screen "CONFIG.EZY" "fifo: the file named"
term_expect_screen "COOKED" "fifo: terminal modes restored"

# hold_lock: another program locks CONFIG.EZY until its input (fd 7) closes.
hold_lock() {
  exec 7> >(VARDO_HOLD_LOCK="$DIR/bbs/CONFIG.EZY" "$BUILD/unit_tests" \
    --gtest_filter='LockHolder.*' > "$DIR/holder.out" 2>&1)
  HOLDER_PID=$!
  local waited=0
  until grep -q LOCKED "$DIR/holder.out" 2>/dev/null; do
    (( waited++ < TERM_TIMEOUT * 10 )) || term_fail "the lock was not taken: $(cat "$DIR/holder.out")"
    sleep 0.1
  done
}

# wait_gone PID SECONDS: true once the process is gone.
wait_gone() {
  local waited=0
  while kill -0 "$1" 2>/dev/null; do
    (( waited++ < $2 * 10 )) || return 1
    sleep 0.1
  done
}

# SIGHUP during the lock wait: ends at once, quietly, terminal restored.
hold_lock
start_vardo hup "$DIR/bbs"
term_wait_for "is locked" || term_fail "hup: no lock wait"
pid="$(program_pid)"
kill -HUP "$pid"
wait_gone "$pid" 2 || term_fail "hup: still running after a hang-up in the lock wait"
term_wait_for "EXIT=" 2 || term_fail "hup: no exit status"
term_expect_screen "EXIT=129." "hup: exit status"
term_expect_screen "COOKED" "hup: terminal modes restored"
term_capture | grep -q "RuNTiMe" && term_fail "hup: the hang-up was reported as an error"

# The terminal goes away during the lock wait: the program does not outlive it.
start_vardo gone "$DIR/bbs"
term_wait_for "is locked" || term_fail "gone: no lock wait"
pid="$(program_pid)"
term_tmux kill-server
wait_gone "$pid" 2 || term_fail "gone: the program outlived its terminal"
stop_holder
term_finish
