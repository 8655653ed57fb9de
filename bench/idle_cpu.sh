#!/usr/bin/env bash
# CPU used by a VARDO that waits at the main menu in a real terminal (tmux),
# and the wall time from start to the title screen.
# usage: bench/idle_cpu.sh BUILD_DIR [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
secs=${2:-5}
dir=$(mktemp -d)
sock="vardo-bench-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
"$build/vardo-sample" "$dir/bbs" >/dev/null
start=$(date +%s%N)
tmux -L "$sock" new-session -d -x 80 -y 25 "env TERM=tmux-256color EZY=$dir/bbs PLOVER=1 $build/vardo"
until tmux -L "$sock" capture-pane -p 2>/dev/null | grep -q "FILE-MANAGER"; do sleep 0.005; done
end=$(date +%s%N)
echo "start to title screen (incl. tmux start): $(( (end - start) / 1000000 )) ms"
pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$secs"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "CPU while idle for ${secs}s: $(( (after - before) * 1000 / hz )) ms"
echo "resident memory: $(awk '/VmRSS/ {print $2, $3}' /proc/$pid/status)"
