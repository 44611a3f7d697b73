#!/bin/bash
# A rolling restart under load: a private PostgreSQL cluster, two server
# instances on it behind HAProxy (which sends work only to an instance whose
# /health/ready answers 200), and pixora-bots playing through HAProxy. Each
# instance in turn gets SIGTERM (it drains: refuses new connections, answers
# what it took, ends its streams with a reconnect hint, exits 0) and is
# started again on its port. The bots' summary says how many requests failed.
#
#   scripts/rolling-restart-check.sh [BUILD_DIR] [BOTS] [SECONDS]
#
# RESTARTS=0 runs the same load without restarts, for comparison.
set -euo pipefail
build=${1:-build}
bots=${2:-500}
seconds=${3:-60}
PRIVATE_POSTGRES_NAME=rolling-restart source "$(dirname "$0")/private-postgres.sh"
pids=()
servers=(0 0)
cleanup() {
    for p in "${pids[@]}" "${servers[@]}"; do [ "$p" != 0 ] && kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    stop_private_postgres
    if [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT
ports=("$(free_port)" "$(free_port)")
start_server() {
    "$build/bin/pixora-server" --config "$work/server.toml" --host 127.0.0.1 --port "${ports[$1]}" --db "$db" \
        >>"$work/server$1.log" 2>&1 &
    servers[$1]=$!
    for _ in $(seq 200); do
        curl -sf "http://127.0.0.1:${ports[$1]}/health/ready" >/dev/null && return 0
        sleep 0.05
    done
    echo "instance $1 did not become ready" >&2
    return 1
}
start_server 0
start_server 1
lbport=$(free_port)
cat >"$work/haproxy.cfg" <<CFG
global
    maxconn 8000
defaults
    mode http
    timeout connect 2s
    timeout client 60s
    timeout server 60s
    timeout http-keep-alive 5s
    option http-server-close
    # A connection refused (an instance that stopped accepting) is tried again
    # on the other instance.
    retries 3
    option redispatch 1
    retry-on conn-failure empty-response
frontend game
    bind 127.0.0.1:$lbport
    default_backend instances
backend instances
    balance roundrobin
    option httpchk GET /health/ready
    http-check expect status 200
    server a 127.0.0.1:${ports[0]} check inter 250ms fall 1 rise 2
    server b 127.0.0.1:${ports[1]} check inter 250ms fall 1 rise 2
CFG
haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.log" 2>&1 &
pids+=($!)
sleep 1
"$build/bin/pixora-bots" --server "http://127.0.0.1:$lbport/" --bots "$bots" --seconds "$seconds" \
    --ramp-seconds 10 >"$work/bots.log" 2>&1 &
botpid=$!
pids+=($botpid)
sleep $((seconds / 3))
for i in $([ "${RESTARTS:-1}" = 0 ] || echo 0 1); do
    at=$(date +%s.%N)
    kill -TERM "${servers[$i]}"
    code=0
    wait "${servers[$i]}" || code=$?
    down=$(date +%s.%N)
    start_server "$i"
    up=$(date +%s.%N)
    echo "instance $i: SIGTERM, exit $code after $(python3 -c "print(round($down-$at,2))") s, ready again" \
        "$(python3 -c "print(round($up-$down,2))") s later"
    sleep $((seconds / 4))
done
code=0
wait "$botpid" || code=$?
echo "pixora-bots exit $code"
tail -15 "$work/bots.log"
for i in 0 1; do grep -c " -> 5" "$work/server$i.log" | sed "s/^/instance $i: 5xx answers logged: /" || true; done
