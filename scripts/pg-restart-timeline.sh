#!/bin/bash
# Timeline of a PostgreSQL restart under load: a private cluster, two server
# instances on it, pixora-bots against both, and a probe that asks for its
# account (a request that reaches the database) every 100 ms on each
# instance. PostgreSQL restarts (fast shutdown) twice; the script prints, for
# every restart, how long each instance answered no database request.
#
#   scripts/pg-restart-timeline.sh [BUILD_DIR] [BOTS_PER_INSTANCE]
#
# TIME_SCALE=S runs the servers and the bots S times faster (--time-scale):
# minings end S times as often, so the restart meets a backlog of settlements.
set -euo pipefail
build=${1:-build}
bots=${2:-300}
scale=()
origin=()
# The bots' scaled clock counts from Unix time 0: the servers' too.
if [ -n "${TIME_SCALE:-}" ]; then scale=(--time-scale "$TIME_SCALE"); origin=(--time-origin 0); fi
PRIVATE_POSTGRES_NAME=pg-restart source "$(dirname "$0")/private-postgres.sh"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    stop_private_postgres
    if [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT
ports=()
for i in 0 1; do
    port=$(free_port)
    "$build/bin/pixora-server" --config "$work/server.toml" --host 127.0.0.1 --port "$port" --db "$db" \
        "${scale[@]}" "${origin[@]}" \
        >"$work/server$i.log" 2>&1 &
    pids+=($!)
    ports+=("$port")
done
for port in "${ports[@]}"; do
    for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/health" >/dev/null && break; sleep 0.1; done
done
seconds=60
# One probe account per instance; each probe asks for it every 100 ms and
# writes "unix-time status" lines.
for i in 0 1; do
    port=${ports[$i]}
    token=$(curl -s -X POST "http://127.0.0.1:$port/register" -H 'Content-Type: application/json' \
        -d "{\"username\":\"probe$i\",\"password\":\"probe-password-$i\",\"email\":\"probe$i@probe.test\"}" |
        python3 -c 'import json,sys;print(json.load(sys.stdin)["token"])')
    (
        end=$(($(date +%s) + seconds))
        while [ "$(date +%s)" -lt "$end" ]; do
            code=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' -m 30 "http://127.0.0.1:$port/validate" \
                -H "Authorization: Bearer $token" -H 'Accept-Encoding: deflate, gzip, br, zstd' || true)
            echo "$(date +%s.%N) $code"
            sleep 0.1
        done
    ) >"$work/probe$i.txt" &
    pids+=($!)
done
for i in 0 1; do
    "$build/bin/pixora-bots" --server "http://127.0.0.1:${ports[$i]}/" --bots "$bots" --seconds $seconds "${scale[@]}" \
         --ramp-seconds 5 >"$work/bots$i.log" 2>&1 &
    pids+=($!)
done
for restart in 1 2; do
    sleep 15
    at=$(date +%s.%N)
    as_pg "$bin/pg_ctl -D $work/data -l $work/pg.log -w -m fast -o '$pgopts' restart" >/dev/null
    up=$(date +%s.%N)
    echo "restart $restart: PostgreSQL down at $at, accepting again after $(python3 -c "print(round($up-$at,2))") s"
    echo "$at $up" >>"$work/restarts.txt"
done
wait "${pids[@]:2:4}" 2>/dev/null || true
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
restarts = [tuple(map(float, l.split())) for l in open(f"{work}/restarts.txt")]
for i in (0, 1):
    rows = [l.split()[:2] for l in open(f"{work}/probe{i}.txt")]
    rows = [(float(r[0]), r[1]) for r in rows]
    for n, (down, up) in enumerate(restarts, 1):
        # The first good answer after PostgreSQL accepts again, and the
        # last good one before it went down.
        before = max((t for t, c in rows if c == "200" and t <= down), default=down)
        after = next((t for t, c in rows if c == "200" and t >= up), None)
        failed = sum(1 for t, c in rows if before < t < (after or 1e18) and c != "200")
        if after is None:
            print(f"instance {i}, restart {n}: no good answer after the restart")
        else:
            print(f"instance {i}, restart {n}: answered again {after - up:.2f} s after PostgreSQL was up "
                  f"(no good answer for {after - before:.2f} s, {failed} failed probes)")
PY
tail -4 "$work/bots0.log" | sed 's/^/bots0: /'
