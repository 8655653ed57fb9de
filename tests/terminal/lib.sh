# Helpers for the real-terminal tests: a private tmux server per test run,
# a program started inside it under a chosen TERM, keys sent, screens captured.
#
#   source "$(dirname "$0")/lib.sh"
#   term_start "$TERM_NAME" "$BUILD/vardo"      # 80 x 25 unless TERM_COLS/TERM_ROWS say otherwise
#   term_wait_for "MAiN MENU" || term_fail "no main menu"
#   term_keys F5 S-F6 C-F6 Escape              # tmux key names
#   term_text "abc"                            # literal text
#   term_capture                               # prints the screen
#   term_finish                                # prints PASS, exits 0 (the server is killed on exit)
#   term_at_exit 'rm -rf "$DIR"'               # more to do on exit, after the server is gone
#
# Each test script runs apart from every other, so that many run at once: its
# tmux server's socket, the home and XDG directories of everything started in
# it (the undo journal among them) and its status files all lie in a private
# directory of its own, removed on exit.

TERM_PRIVATE="$(mktemp -d /tmp/vardo-term-XXXXXX)"
mkdir -p "$TERM_PRIVATE/home" "$TERM_PRIVATE/state" "$TERM_PRIVATE/config" "$TERM_PRIVATE/cache" \
  "$TERM_PRIVATE/data" "$TERM_PRIVATE/runtime"
export HOME="$TERM_PRIVATE/home" XDG_STATE_HOME="$TERM_PRIVATE/state" XDG_CONFIG_HOME="$TERM_PRIVATE/config" \
  XDG_CACHE_HOME="$TERM_PRIVATE/cache" XDG_DATA_HOME="$TERM_PRIVATE/data" XDG_RUNTIME_DIR="$TERM_PRIVATE/runtime" \
  TMUX_TMPDIR="$TERM_PRIVATE"
unset TMUX

TERM_SOCKET="vardo-test"
TERM_SESSION="t"
TERM_TIMEOUT="${TERM_TIMEOUT:-10}"
TERM_COLS="${TERM_COLS:-80}"
TERM_ROWS="${TERM_ROWS:-25}"

term_tmux() { tmux -S "$TERM_PRIVATE/$TERM_SOCKET" -f /dev/null "$@"; }

# Ends the tmux server (a script may start another after it).
term_cleanup() {
  term_tmux kill-server >/dev/null 2>&1 || true
  [[ -n "${TERM_STATUS_FILE:-}" ]] && rm -f "$TERM_STATUS_FILE"
  return 0
}

TERM_AT_EXIT=()
term_at_exit() { TERM_AT_EXIT+=("$1"); }
term_exit() {
  local cmd
  term_cleanup
  for cmd in "${TERM_AT_EXIT[@]}"; do eval "$cmd"; done
  rm -rf "$TERM_PRIVATE"
}
trap term_exit EXIT

term_skip_without_tmux() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
  fi
}

# term_start TERM command [args...]: the command runs in a detached session
# whose pane is TERM_COLS x TERM_ROWS. A small shell around it records the
# exit status (tmux forgets its own after a resize); the pane stays after the
# command ends, so its last screen can still be read.
term_start() {
  local term="$1"
  shift
  local cmd="" arg
  for arg in "$@"; do cmd+=" $(printf '%q' "$arg")"; done
  TERM_STATUS_FILE="$(mktemp "$TERM_PRIVATE/status-XXXXXX")"
  : > "$TERM_STATUS_FILE"
  term_tmux new-session -d -s "$TERM_SESSION" -x "$TERM_COLS" -y "$TERM_ROWS" \
    "env TERM=$(printf '%q' "$term") LC_ALL=C.UTF-8 $cmd; echo \$? > $(printf '%q' "$TERM_STATUS_FILE")" || return 1
  term_tmux set-option -t "$TERM_SESSION" remain-on-exit on >/dev/null
  # The server's own default size must not shrink the window.
  term_tmux set-option -t "$TERM_SESSION" window-size manual >/dev/null 2>&1 || true
  term_tmux resize-window -t "$TERM_SESSION" -x "$TERM_COLS" -y "$TERM_ROWS" >/dev/null 2>&1 || true
}

# The screen as text (UTF-8), one line per row.
term_capture() { term_tmux capture-pane -p -t "$TERM_SESSION"; }
# The screen with colours and attributes as escape sequences.
term_capture_escapes() { term_tmux capture-pane -p -e -t "$TERM_SESSION"; }

# term_wait_for TEXT [seconds]: waits until the screen contains TEXT (fixed string).
term_wait_for() {
  local text="$1" limit="${2:-$TERM_TIMEOUT}" waited=0
  while (( waited < limit * 10 )); do
    if term_capture | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# term_wait_gone TEXT [seconds]: waits until the screen no longer contains TEXT.
term_wait_gone() {
  local text="$1" limit="${2:-$TERM_TIMEOUT}" waited=0
  while (( waited < limit * 10 )); do
    if ! term_capture | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# term_keys KEY...: tmux key names (F5, S-F6, C-F6, M-d, Escape, Enter, Up, Home, BSpace, ...),
# one at a time with a pause, so a lone Escape is not taken for the start of a sequence.
term_keys() {
  local k
  for k in "$@"; do
    term_tmux send-keys -t "$TERM_SESSION" "$k"
    sleep "${TERM_KEY_PAUSE:-0.15}"
  done
}

# term_text TEXT: types TEXT literally.
term_text() { term_tmux send-keys -t "$TERM_SESSION" -l -- "$1"; sleep "${TERM_KEY_PAUSE:-0.15}"; }

# term_paste TEXT: pastes TEXT as the terminal would (bracketed when the program asked for it).
term_paste() {
  term_tmux set-buffer -b vardo-test -- "$1"
  term_tmux paste-buffer -p -b vardo-test -t "$TERM_SESSION"
  sleep "${TERM_KEY_PAUSE:-0.15}"
}

# term_resize COLS ROWS
term_resize() {
  term_tmux resize-window -t "$TERM_SESSION" -x "$1" -y "$2"
  sleep "${TERM_KEY_PAUSE:-0.15}"
}

# The pid of the program in the pane (the child of the recording shell).
term_program_pid() {
  local shell_pid
  shell_pid="$(term_tmux display-message -p -t "$TERM_SESSION" '#{pane_pid}')"
  pgrep -P "$shell_pid" | head -n 1
}

# term_signal SIG: sends a signal to the program in the pane.
term_signal() { kill -s "$1" "$(term_program_pid)"; }

# True once the program has ended; term_exit_status then prints its status
# (128 + n when signal n ended it).
term_ended() { [[ -s "$TERM_STATUS_FILE" ]]; }
term_exit_status() { cat "$TERM_STATUS_FILE"; }

# term_wait_end [seconds]: waits until the program has ended.
term_wait_end() {
  local limit="${1:-$TERM_TIMEOUT}" waited=0
  while (( waited < limit * 10 )); do
    if term_ended; then return 0; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# term_expect_end MESSAGE: waits (10 seconds at most) for the program's end,
# which shows either as the ended program, whose exit status must then be 0,
# or as the closing line on the normal screen while tmux has yet to collect
# it; fails with MESSAGE when neither comes.
term_expect_end() {
  local _
  for _ in $(seq 1 100); do
    if term_ended; then
      [[ "$(term_exit_status)" == 0 ]] || term_fail "exit status $(term_exit_status)"
      return 0
    fi
    if term_capture | grep -qF "Goodbye."; then return 0; fi
    sleep 0.1
  done
  term_fail "$1 (screen lacks \"Goodbye.\")"
}

# term_expect_screen TEXT MESSAGE: fails unless the screen contains TEXT now.
term_expect_screen() {
  if ! term_capture | grep -qF -- "$1"; then term_fail "$2 (screen lacks \"$1\")"; fi
}

term_fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  term_capture 2>/dev/null || true
  echo "----------------"
  exit 1
}

term_finish() {
  echo "PASS"
  exit 0
}
