#!/usr/bin/env bash
# `vardo undo` on a terminal: it asks "undo TITLE? [y/N]"; n (and Enter alone)
# leaves everything as it is with exit status 2, y undoes the operation with
# exit status 0, and a run with nothing left says so with exit status 1.
# Args: build directory, TERM.
set -u
BUILD="$1"
TERM_NAME="$2"
source "$(dirname "$0")/lib.sh"
term_skip_without_tmux

DIR="$(mktemp -d /tmp/vardo-uc-XXXXXX)"
term_at_exit 'rm -rf "$DIR"'
"$BUILD/vardo-sample" "$DIR/bbs" --areas 20 --files 8 --users 5 >/dev/null || term_fail "vardo-sample failed"
export EZY="$DIR/bbs"
"$BUILD/vardo" check --mark-offline >/dev/null 2>&1
"$BUILD/vardo" check >"$DIR/fixed" 2>/dev/null
grep -q "^MISSING" "$DIR/fixed" && term_fail "the fix left a MISSING finding"
question="undo CHECK: MARK 1 MISSING FILE OFFLINE? [y/N]"

# One run of `vardo undo` in the terminal, answered with $1; its exit status.
undo_answered() {
  term_start "$TERM_NAME" env EZY="$EZY" "$BUILD/vardo" undo || term_fail "tmux did not start"
  term_wait_for "$question" || term_fail "no question"
  [[ -n "$1" ]] && term_text "$1"
  term_keys Enter
  term_wait_end || term_fail "vardo undo did not end after the answer \"$1\""
}

for answer in n ""; do
  undo_answered "$answer"
  [[ "$(term_exit_status)" == 2 ]] || term_fail "answer \"$answer\": exit status $(term_exit_status), 2 expected"
  term_expect_screen "vardo undo: not undone: CHECK: MARK 1 MISSING FILE OFFLINE" "answer \"$answer\""
  term_cleanup
  "$BUILD/vardo" check >"$DIR/after" 2>/dev/null
  cmp -s "$DIR/fixed" "$DIR/after" || term_fail "answer \"$answer\" changed the files"
done

undo_answered y
[[ "$(term_exit_status)" == 0 ]] || term_fail "answer y: exit status $(term_exit_status), 0 expected"
term_expect_screen "vardo undo: undone: CHECK: MARK 1 MISSING FILE OFFLINE" "answer y"
term_cleanup
"$BUILD/vardo" check >"$DIR/after" 2>/dev/null
grep -q "^MISSING" "$DIR/after" || term_fail "the undo did not bring the MISSING finding back"

# A program that ends at once may end before tmux shows its pane: the shell waits a moment.
term_start "$TERM_NAME" sh -c '"$0" undo; s=$?; sleep 2; exit $s' "$BUILD/vardo" || term_fail "tmux did not start"
term_wait_for "vardo undo: nothing to undo" || term_fail "nothing left: not said"
term_wait_end || term_fail "vardo undo with nothing left did not end"
[[ "$(term_exit_status)" == 1 ]] || term_fail "nothing left: exit status $(term_exit_status), 1 expected"
term_finish
