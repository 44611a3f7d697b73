#!/usr/bin/env bash
# The reference deployment of deploy/ on this one machine, every host a
# network namespace on one bridge:
#   etcd1 etcd2 etcd3   the three-member etcd that holds Patroni's leader lock
#   pg1 pg2             PostgreSQL under Patroni: a primary and a synchronous standby
#   lb                  HAProxy: the game on :80, the primary on :5432
#   pgb                 PgBouncer (session pooling) in front of lb:5432
#   app1 app2 ...       pixora-server instances on pgb:6432
# The machine itself is the players' side (the bridge's first address).
#
#   sudo scripts/deploy-netns.sh up [BIN_DIR]     bring it all up, print the addresses
#   sudo scripts/deploy-netns.sh bots [N] [SECONDS]   pixora-bots through HAProxy
#   sudo scripts/deploy-netns.sh status           who is primary, which instances serve
#   sudo scripts/deploy-netns.sh failover|kill-instance|rolling [N] [SECONDS]
#                                                 the timelines of losing the primary's host,
#                                                 kill -9 of app1, a rolling restart; bots play
#   sudo scripts/deploy-netns.sh down             stop everything, remove every trace
#
# Settings (environment): DEPLOY_RUN (state folder, /tmp/pixora-deploy),
# DEPLOY_NET (first three octets, 10.77.0), DEPLOY_INSTANCES (2).
# Needs root (namespaces) and the "deploy" set of scripts/packages.txt, which
# it installs. Nothing of make test runs this.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
run=${DEPLOY_RUN:-/tmp/pixora-deploy}
net=${DEPLOY_NET:-10.77.0}
instances=${DEPLOY_INSTANCES:-2}
bridge=pxdeploy0
ns() { echo "pxd-$1"; }

declare -A ip=([etcd1]=$net.11 [etcd2]=$net.12 [etcd3]=$net.13 [pg1]=$net.21 [pg2]=$net.22 [lb]=$net.51
    [pgb]=$net.31)
apps=()
for i in $(seq "$instances"); do
    apps+=("app$i")
    ip[app$i]=$net.$((40 + i))
done
hosts=(etcd1 etcd2 etcd3 pg1 pg2 lb pgb "${apps[@]}")

stamp() { printf '%(%H:%M:%S)T %s\n' -1 "$*"; }
fail() {
    echo "deploy: $*" >&2
    exit 1
}
# Runs a command inside a host's namespace, in the background, its output in
# RUN/logs/NAME.log and its process id in RUN/pids/NAME.
start() { # HOST NAME COMMAND...
    local host=$1 name=$2
    shift 2
    ip netns exec "$(ns "$host")" "$@" >>"$run/logs/$name.log" 2>&1 &
    echo $! >"$run/pids/$name"
}
wait_for() { # SECONDS WHAT COMMAND...
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what did not come within ${seconds} s (logs in $run/logs)"
}
fill() { # TEMPLATE OUT [KEY=VALUE...]
    local template=$1 out=$2 text
    shift 2
    text=$(<"$template")
    for pair in "$@"; do
        text=${text//@${pair%%=*}@/${pair#*=}}
    done
    printf '%s\n' "$text" >"$out"
}
secret() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

network_up() {
    ip link add "$bridge" type bridge
    ip addr add "$net.1/24" dev "$bridge"
    ip link set "$bridge" up
    for host in "${hosts[@]}"; do
        ip netns add "$(ns "$host")"
        ip link add "vpx-$host" type veth peer name eth0 netns "$(ns "$host")"
        ip link set "vpx-$host" master "$bridge" up
        ip netns exec "$(ns "$host")" ip addr add "${ip[$host]}/24" dev eth0
        ip netns exec "$(ns "$host")" ip link set eth0 up
        ip netns exec "$(ns "$host")" ip link set lo up
        ip netns exec "$(ns "$host")" ip route add default via "$net.1"
    done
}

etcd_up() {
    local cluster="" host
    for host in etcd1 etcd2 etcd3; do
        cluster+="${cluster:+,}$host=http://${ip[$host]}:2380"
    done
    for host in etcd1 etcd2 etcd3; do
        start "$host" "$host" etcd --name "$host" --data-dir "$run/$host" \
            --listen-client-urls "http://${ip[$host]}:2379" --advertise-client-urls "http://${ip[$host]}:2379" \
            --listen-peer-urls "http://${ip[$host]}:2380" --initial-advertise-peer-urls "http://${ip[$host]}:2380" \
            --initial-cluster "$cluster" --initial-cluster-token pixora --initial-cluster-state new \
            --enable-v2=true
    done
    wait_for 30 "etcd" env ETCDCTL_API=3 etcdctl --endpoints "http://${ip[etcd1]}:2379" endpoint health
}

patroni_up() {
    local hosts_list="" host
    for host in etcd1 etcd2 etcd3; do
        hosts_list+="${hosts_list:+,}${ip[$host]}:2379"
    done
    for host in pg1 pg2; do
        mkdir -p "$run/$host"
        fill "$here/deploy/patroni.yml.in" "$run/$host/patroni.yml" NAME="$host" IP="${ip[$host]}" \
            ETCD_HOSTS="$hosts_list" RUN="$run" NET="$net" SUPER_PASSWORD="$super" \
            REPLICATION_PASSWORD="$replication"
        chmod 0600 "$run/$host/patroni.yml"
        chown -R postgres:postgres "$run/$host"
        start "$host" "$host" runuser -u postgres -- patroni "$run/$host/patroni.yml"
        # The first node bootstraps the cluster; the second then copies it.
        [[ $host == pg1 ]] && wait_for 60 "the first PostgreSQL primary" curl -sf "http://${ip[pg1]}:8008/primary"
    done
    wait_for 60 "the synchronous standby" sh -c \
        "curl -sf http://${ip[pg1]}:8008/cluster | grep -q '\"sync_standby\"'"
}

# Whether exactly one database server counts as up in HAProxy, and that one
# by a passed check (a server not yet checked counts as up).
primary_alone() {
    curl -sf "http://${ip[lb]}:8404/;csv" | awk -F, '$1 == "primary" && $2 ~ /^pg/ {
        if ($18 ~ /^UP/) up++
        if ($18 ~ /^UP/ && $37 == "L7OK") ok++
    } END { exit !(up == 1 && ok == 1) }'
}

lb_up() {
    local instances_lines="" databases_lines="" host
    for host in "${apps[@]}"; do
        instances_lines+="    server $host ${ip[$host]}:8787 check"$'\n'
    done
    for host in pg1 pg2; do
        databases_lines+="    server $host ${ip[$host]}:5432 check port 8008"$'\n'
    done
    mkdir -p "$run/lb"
    fill "$here/deploy/haproxy.cfg.in" "$run/lb/haproxy.cfg" LB_IP="${ip[lb]}" INSTANCES="$instances_lines" \
        DATABASES="$databases_lines"
    haproxy -c -q -f "$run/lb/haproxy.cfg" || fail "haproxy refuses $run/lb/haproxy.cfg"
    start lb haproxy haproxy -W -db -f "$run/lb/haproxy.cfg"
    # HAProxy counts a server up until its first checks fail: wait until only
    # the primary is left in the database's backend.
    wait_for 20 "HAProxy's database port on the primary alone" primary_alone
}

database_setup() {
    # The game's role and database, made through HAProxy on the primary.
    # On standard input: a password on a command line shows in the process list.
    PGPASSWORD="$super" psql -h "${ip[lb]}" -U postgres -d postgres -v ON_ERROR_STOP=1 -q <<SQL
CREATE ROLE pixora LOGIN PASSWORD '$app_password';
CREATE DATABASE pixora OWNER pixora;
SQL
}

pgbouncer_up() {
    mkdir -p "$run/pgbouncer"
    fill "$here/deploy/pgbouncer.ini.in" "$run/pgbouncer/pgbouncer.ini" LB_IP="${ip[lb]}" PGB_IP="${ip[pgb]}" \
        RUN="$run"
    printf '"pixora" "%s"\n"postgres" "%s"\n' "$app_password" "$super" >"$run/pgbouncer/userlist.txt"
    chmod 0600 "$run/pgbouncer/userlist.txt"
    chown -R postgres:postgres "$run/pgbouncer"
    start pgb pgbouncer runuser -u postgres -- pgbouncer "$run/pgbouncer/pgbouncer.ini"
    wait_for 20 "PgBouncer" env PGPASSWORD="$app_password" PGCONNECT_TIMEOUT=1 \
        psql -h "${ip[pgb]}" -p 6432 -U pixora -d pixora -Atc 'select 1'
}

app_start() { # HOST
    local host=$1
    # The bots all come from this machine's one address: no registration
    # limit per address for them.
    start "$host" "$host" runuser -u nobody -- env HOME="$run/$host" XDG_DATA_HOME="$run/$host/data" \
        PGPASSFILE="$run/$host/pgpass" PIXORA_ACCOUNTS_REGISTRATIONS_PER_ADDRESS=0 \
        PIXORA_ACCOUNTS_REGISTRATIONS_PER_SECOND=0 \
        "$(<"$run/bin")/pixora-server" --config "$run/$host/server.toml"
    wait_for 60 "pixora-server on $host" curl -sf "http://${ip[$host]}:8787/health/ready"
}

apps_up() {
    local host
    for host in "${apps[@]}"; do
        mkdir -p "$run/$host/data"
        fill "$here/deploy/server.toml.in" "$run/$host/server.toml" PGB_IP="${ip[pgb]}" LB_IP="${ip[lb]}"
        cp "$here/config/endpoints.toml" "$run/$host/"
        printf '%s:6432:pixora:pixora:%s\n' "${ip[pgb]}" "$app_password" >"$run/$host/pgpass"
        chmod 0600 "$run/$host/pgpass"
        chown -R nobody:nogroup "$run/$host"
        echo "$bin" >"$run/bin"
        # One at a time: the first one makes the schema.
        app_start "$host"
    done
    wait_for 20 "HAProxy's game port" curl -sf "http://${ip[lb]}/health/ready"
}

up() {
    bin=$(cd "${1:-$here/build/bin}" && pwd)
    [[ -x $bin/pixora-server ]] || fail "no pixora-server in $bin (make build)"
    [[ $(id -u) == 0 ]] || fail "network namespaces need root: sudo $0 up"
    [[ -e $run ]] && fail "$run exists: a deployment is up ($0 down first)"
    "$here/scripts/deps.sh" deploy
    mkdir -p "$run/logs" "$run/pids"
    chmod 0711 "$run"
    super=$(secret)
    replication=$(secret)
    app_password=$(secret)
    local began=$SECONDS
    stamp "network: bridge $bridge $net.0/24, ${#hosts[@]} hosts"
    network_up
    stamp "etcd: 3 members"
    etcd_up
    stamp "PostgreSQL: pg1 and pg2 under Patroni"
    patroni_up
    stamp "HAProxy on lb"
    lb_up
    database_setup
    stamp "PgBouncer on pgb"
    pgbouncer_up
    stamp "pixora-server on ${apps[*]}"
    apps_up
    stamp "up in $((SECONDS - began)) s"
    status
    echo "game: http://${ip[lb]}/  (HAProxy statistics: http://${ip[lb]}:8404/)"
}

status() {
    curl -sf "http://${ip[pg1]}:8008/cluster" | python3 -c '
import json, sys
for m in json.load(sys.stdin)["members"]:
    print("  %-4s %-14s %-10s lag %s" % (m["name"], m["role"], m["state"], m.get("lag", 0)))' ||
        curl -sf "http://${ip[pg2]}:8008/cluster" >/dev/null || echo "  no Patroni answers"
    local host
    for host in "${apps[@]}"; do
        printf '  %-4s %s\n' "$host" "$(curl -s -o /dev/null -w '%{http_code}' "http://${ip[$host]}:8787/health/ready")"
    done
}

bots() {
    local count=${1:-20} seconds=${2:-20}
    "$here/build/bin/pixora-bots" --server "http://${ip[lb]}/" --bots "$count" --seconds "$seconds" \
        --ramp-seconds 2 --config-dir "$here/config"
}

# The current primary's host name (pg1 or pg2), from either Patroni.
primary() {
    local host
    for host in pg1 pg2; do
        if curl -sf -o /dev/null "http://${ip[$host]}:8008/primary"; then
            echo "$host"
            return 0
        fi
    done
    return 1
}

# Kill -9 of every process on the primary's host while bots play through
# HAProxy; prints the timeline and the bots' counts.
failover() {
    local count=${1:-200} seconds=${2:-40} old new pid t0
    old=$(primary) || fail "no primary"
    bots "$count" "$seconds" >"$run/logs/failover-bots.log" 2>&1 &
    local bots_pid=$!
    sleep $((seconds / 3))
    t0=$(date +%s.%N)
    stamp "kill -9 of every process on $old (the primary)"
    for pid in $(ip netns pids "$(ns "$old")"); do
        kill -9 "$pid" 2>/dev/null || true
    done
    new=
    while [[ -z $new ]]; do
        new=$(primary) || new=
        [[ $new == "$old" ]] && new=
        sleep 0.1
    done
    stamp "$new is the primary, $(elapsed "$t0") s after the kill"
    until [[ $(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
        -d '{"credential":"nobody","password":"nothing-here"}' "http://${ip[lb]}/login") == 401 ]]; do
        sleep 0.1
    done
    stamp "a database request through HAProxy answers again, $(elapsed "$t0") s after the kill"
    wait "$bots_pid" || true
    tail -n 16 "$run/logs/failover-bots.log"
}
# Whether HAProxy counts an instance out (DOWN or in maintenance).
marked_down() { curl -sf "http://${ip[lb]}:8404/;csv" | awk -F, -v h="$1" '$1 == "instances" && $2 == h && $18 !~ /^UP/' | grep -q .; }

# Kill -9 of app1's server under bots: how long until HAProxy routes around it.
kill_instance() {
    local count=${1:-200} seconds=${2:-30} pid t0
    bots "$count" "$seconds" >"$run/logs/kill-bots.log" 2>&1 &
    local bots_pid=$!
    sleep $((seconds / 3))
    t0=$(date +%s.%N)
    stamp "kill -9 of pixora-server on app1"
    for pid in $(ip netns pids "$(ns app1)"); do
        kill -9 "$pid" 2>/dev/null || true
    done
    until marked_down app1; do sleep 0.05; done
    stamp "HAProxy counts app1 out, $(elapsed "$t0") s after the kill"
    wait "$bots_pid" || true
    tail -n 12 "$run/logs/kill-bots.log"
    app_start app1
    stamp "app1 serves again"
}

# Every instance in turn: SIGTERM (it drains), wait for its end, start it
# again, wait until it is ready; bots play throughout.
rolling() {
    local count=${1:-200} seconds=${2:-40} host pid
    bots "$count" "$seconds" >"$run/logs/rolling-bots.log" 2>&1 &
    local bots_pid=$!
    sleep $((seconds / 4))
    for host in "${apps[@]}"; do
        stamp "SIGTERM to pixora-server on $host"
        for pid in $(ip netns pids "$(ns "$host")"); do
            kill -TERM "$pid" 2>/dev/null || true
        done
        while [[ -n $(ip netns pids "$(ns "$host")") ]]; do sleep 0.1; done
        stamp "$host ended; starting it again"
        app_start "$host"
        stamp "$host ready"
        sleep 2
    done
    wait "$bots_pid" || true
    tail -n 12 "$run/logs/rolling-bots.log"
}

elapsed() { python3 -c "import time,sys; print('%.1f' % (time.time() - float(sys.argv[1])))" "$1"; }

down() {
    [[ $(id -u) == 0 ]] || fail "network namespaces need root: sudo $0 down"
    local file pid host
    # The processes this script started, by their ids, then whatever is left
    # inside its namespaces (their children: PostgreSQL's).
    for file in "$run"/pids/*; do
        [[ -e $file ]] || continue
        pid=$(<"$file")
        kill "$pid" 2>/dev/null || true
    done
    sleep 2
    for host in "${hosts[@]}"; do
        if ip netns list | grep -qw "$(ns "$host")"; then
            for pid in $(ip netns pids "$(ns "$host")"); do
                kill -9 "$pid" 2>/dev/null || true
            done
            ip netns del "$(ns "$host")"
        fi
    done
    ip link del "$bridge" 2>/dev/null || true
    rm -rf "$run"
    stamp "down: no namespace, bridge or state folder left"
}

case ${1:-} in
up) up "${2:-}" ;;
down) down ;;
status) status ;;
bots) bots "${2:-}" "${3:-}" ;;
failover) failover "${2:-}" "${3:-}" ;;
kill-instance) kill_instance "${2:-}" "${3:-}" ;;
rolling) rolling "${2:-}" "${3:-}" ;;
*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2
    exit 2
    ;;
esac
