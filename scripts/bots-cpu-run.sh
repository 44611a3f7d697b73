#!/bin/bash
# CPU of pixora-bots beside the server it plays against: a fresh server
# (SQLite, registration limits lifted, the cheap hash) and one pixora-bots
# process, each pinned to its own cores. Both processes' CPU time is read from
# /proc over the same window of steady play (from WINDOW_FROM real seconds after
# the start, once every bot has joined, to 10 s before the end) and over the
# whole run; then the bots' peak RSS and their report.
#
#   scripts/bots-cpu-run.sh [BUILD_DIR] [BOTS] [SECONDS] [RAMP_SECONDS] [SERVER_CPUS] [BOT_CPUS] [THREADS]
#
# Defaults: build 10000 240 60 0-7 8-11 4 (WINDOW_FROM: RAMP_SECONDS + 30).
# TIME_SCALE=S runs the server and the bots at S game seconds per real second
# (below 1: each bot acts less often, for a server that cannot keep up).
set -euo pipefail
# A cap on the bots' address space, so a run that goes wrong cannot take the machine's memory.
bot_memory_kb=${BOT_MEMORY_KB:-8000000}
build=${1:-build}
bots=${2:-10000}
seconds=${3:-240}
ramp=${4:-60}
server_cpus=${5:-0-7}
bot_cpus=${6:-8-11}
threads=${7:-4}
from=${WINDOW_FROM:-$((ramp + 30))}
scale=${TIME_SCALE:-1}
to=$((seconds - 10))
work=$(mktemp -d /tmp/bots-cpu.XXXXXX)
free_port() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
# utime + stime of a process, in seconds.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / hz }' "/proc/$1/stat"; }
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT
sed -e 's/^registrations_per_address = .*/registrations_per_address = 0/' \
    -e 's/^registrations_per_second = .*/registrations_per_second = 0/' \
    -e 's/^fast_hashing = .*/fast_hashing = true/' config/server.toml >"$work/server.toml"
cp config/endpoints.toml "$work/"
port=$(free_port)
taskset -c "$server_cpus" "$build/bin/pixora-server" --config "$work/server.toml" --port "$port" \
    --db "$work/server.db" --time-scale "$scale" --time-origin "$(date +%s)" >"$work/server.log" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/health" >/dev/null && break; sleep 0.1; done
start=$(date +%s.%N)
(ulimit -v "$bot_memory_kb"; exec taskset -c "$bot_cpus" /usr/bin/time -v "$build/bin/pixora-bots" --server "http://127.0.0.1:$port/" \
    --bots "$bots" --seconds "$seconds" --ramp-seconds "$ramp" --threads "$threads" --time-scale "$scale" \
    >"$work/bots.out" 2>"$work/bots.err") &
timer=$!
pids+=("$timer")
sleep 0.5
botpid=$(pgrep -P "$timer" pixora-bots)
at() { sleep "$(echo "$start + $1 - $(date +%s.%N)" | bc)"; }
at "$from"
s0=$(cpu "$server")
b0=$(cpu "$botpid")
at "$to"
s1=$(cpu "$server")
b1=$(cpu "$botpid")
wait "$timer" || true
s2=$(cpu "$server")
echo "server on cpus $server_cpus, bots on cpus $bot_cpus ($threads worker threads), $bots bots for $seconds s," \
    "ramp $ramp s, time scale $scale"
echo "window $from-$to s: server $(echo "$s1 - $s0" | bc) s CPU, bots $(echo "$b1 - $b0" | bc) s CPU," \
    "bots/server $(echo "scale=3; ($b1 - $b0) / ($s1 - $s0)" | bc)"
botall=$(awk '/User time/ {u=$4} /System time/ {s=$4} END {print u + s}' "$work/bots.err")
echo "whole run: server $s2 s CPU, bots $botall s CPU, bots/server $(echo "scale=3; $botall / $s2" | bc)"
grep 'Maximum resident' "$work/bots.err" | sed 's/^\s*/bots: /'
grep -v '^\s' "$work/bots.err" | grep -v 'Command being timed' | tail -5 || true
cat "$work/bots.out"
