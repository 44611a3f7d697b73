#!/usr/bin/env bash
# The real client on a big map from the real server, under /usr/bin/time -v:
# a developer makes a SIDE x SIDE map, the player signs in there, drags the
# view from one corner to the other, mines a far cell and sees another
# player's pixel appear there; then joins a second big map. Prints the
# client's peak RSS and keeps the screenshots and logs in the work folder.
#   [PREMINED=N] scripts/big-map-run.sh [BIN_DIR] [SIDE] [WORK_DIR] [--window]
# --window then opens the window (a display or xvfb-run) signed in on the
# second map for WINDOW_SECONDS and prints its peak RSS too.
set -euo pipefail
bin=${1:-build/bin}
side=${2:-1000}
work=${3:-$(mktemp -d)}
window=${4:-}
mkdir -p "$work"
db="$work/server.sqlite"
echo 'dev-password-1' | "$bin/pixora-server" user add devel - devel@example.com --dev --db "$db" >/dev/null
# Both programs run the game clock ten times as fast from the same origin.
origin=$(date +%s)
clock=(--time-scale 10 --time-origin "$origin")
"$bin/pixora-server" --port 0 --db "$db" "${clock[@]}" >"$work/server.out" 2>"$work/server.err" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$work/server.out" && break; sleep 0.1; done
url=$(sed -n 's/^listening on \(http[^ ]*\)\/$/\1/p' "$work/server.out")
api() { # PATH BODY [TOKEN]
    curl -sf -X POST "$url/$1" -H 'Content-Type: application/json' ${3:+-H "Authorization: Bearer $3"} -d "$2"
}
field() { python3 -c "import json,sys; print(json.load(sys.stdin)$1)"; }
devtoken=$(api login '{"credential":"devel","password":"dev-password-1"}' | field "['token']")
for name in Plains Steppe; do
    api map/create "{\"name\":\"$name\",\"x_size\":$side,\"y_size\":$side,\"users\":0}" "$devtoken" >/dev/null
done
maps=$(api maps '{"status":"true"}' "$devtoken")
mapid() { python3 -c "import json,sys; print([m['id'] for m in json.load(sys.stdin)['maps'] if m['name']==sys.argv[1]][0])" "$1"; }
first=$(echo "$maps" | mapid Plains)
second=$(echo "$maps" | mapid Steppe)
# The player stands in the top-left corner of the first big map.
anntoken=$(api register '{"username":"ann","password":"password1","email":"ann@example.com"}' | field "['token']")
for step in 0 1 2 3 4; do
    api sync "{\"map_id\":$first,\"map_x\":$((2 + step)),\"map_y\":2}" "$anntoken" >/dev/null
done
bob=$(api register '{"username":"bob","password":"password1","email":"bob@example.com"}')
bobtoken=$(echo "$bob" | field "['token']")
bobid=$(echo "$bob" | field "['id']")
# A cell near the far corner that no button covers once the view is there.
row=$((side - 6))
col=$((side - 4))
# Maps with a history: PREMINED pixels of each big map mined and settled
# long ago by bob (spread evenly, away from the corners the script plays in),
# written into the database beside the running server; the map's version
# moves on, so the server reads its cells again.
premined=${PREMINED:-0}
premaps=""
if [ "$premined" -gt 0 ]; then premaps="$first $second"; fi
for premap in $premaps; do
    python3 - "$db" "$premap" "$bobid" "$premined" "$origin" <<'PY'
import random, sqlite3, sys
db, mapid, user, count, origin = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
con = sqlite3.connect(db, timeout=60)
xs, ys = con.execute("SELECT x_size, y_size FROM maps WHERE id = ?", (mapid,)).fetchone()
# The map's version is kept in shards; this write moves shard 0 and marks its rows with it.
version = con.execute("SELECT version FROM map_versions WHERE map_id = ? AND shard = 0", (mapid,)).fetchone()[0] + 1
rules = [r[0] for r in con.execute("SELECT rule_id FROM map_rewards WHERE map_id = ?", (mapid,))]
# The cells are kept in rows of 1024, each with the version of its last change.
chunks = con.execute("SELECT chunk, cells FROM map_chunks WHERE map_id = ? ORDER BY chunk", (mapid,)).fetchall()
size = len(chunks[0][1]) if chunks else 1024
cells = bytearray(b"".join(c for _, c in chunks))
free = [i for i in range(xs * ys) if 8 <= i // ys < xs - 8 and cells[i] != 2]
random.seed(7)
chosen = sorted(random.sample(free, min(count, len(free))))
rows = []
for n, i in enumerate(chosen):
    ends = origin - 86400 + n * 0.01
    rows.append((mapid, i // ys, i % ys, user, ends - 60, ends, rules[n % len(rules)], version))
    cells[i] = 0
con.executemany("INSERT INTO pixels(map_id, x, y, user_id, layer, starts_at, ends_at, settled, reward_rule, "
                "quantity, settled_shard, settled_version) VALUES (?, ?, ?, ?, 1, ?, ?, 1, ?, 1, 0, ?)", rows)
con.executemany("UPDATE map_chunks SET cells = ?, shard = 0, version = ? WHERE map_id = ? AND chunk = ?",
                [(bytes(cells[k * size:(k + 1) * size]), version, mapid, k) for k, _ in chunks])
con.execute("UPDATE map_versions SET version = ? WHERE map_id = ? AND shard = 0", (version, mapid))
con.commit()
print(f"pre-mined {len(rows)} pixels on map {mapid}", file=sys.stderr)
PY
done
cat >"$work/script.txt" <<SCRIPT
click LogScene/RegisterScreen/SwitchButton
type LogScene/SignInScreen/UserName ann
type LogScene/SignInScreen/Password password1
click LogScene/SignInScreen/SignInButton
expect-shown GameScene/UI/TutorialPanel 60
click GameScene/UI/TutorialPanel/Card/SkipButton
expect-log "Map Blocks Instatiated: $((side * side))" 120
expect-log "Sync Data Json" 60
wait 2
screenshot $work/corner.png
click GameScene/MapArea/FreeScrollToggle
SCRIPT
# From the top-left corner to the bottom-right one in drags of 16 cells
# (BIG_MAP_SCROLL=0 leaves the scroll, the far mining and the other player
# out: a client without the drag verb still builds and joins).
scroll=${BIG_MAP_SCROLL:-1}
: >"$work/far.txt"
for _ in $(seq $((side / 16 + 1))); do
    echo "drag GameScene/MapArea/MapScrollView -1024 1024 8" >>"$work/far.txt"
done
cat >>"$work/far.txt" <<SCRIPT
wait 1
screenshot $work/far-corner.png
tap-cell $row $col
expect-log "MinePixelRequest > x:$row y:$col" 20
wait 20
SCRIPT
# Another player mines the cell beside it (below); the mined-pixels fetch of
# a focus gain shows it, and the player's own mining ends.
cat >>"$work/far.txt" <<SCRIPT
focus lost
focus gained
expect-log "OTHER IS MINING" 30
screenshot $work/other.png
expect-log "runningTime == miningTime" 120
wait 3
screenshot $work/mined.png
SCRIPT
if [ "$scroll" = 1 ]; then cat "$work/far.txt" >>"$work/script.txt"; fi
# The join of the second big map from the map list (an interstitial first;
# BIG_MAP_JOIN=0 leaves it out).
list=GameScene/UI/MapsListMenu/Card/List/Content
[ "${BIG_MAP_JOIN:-1}" = 1 ] || echo quit >>"$work/script.txt"
cat >>"$work/script.txt" <<SCRIPT
click GameScene/MapArea/FreeScrollToggle
click GameScene/MapArea/MapsButton
expect-shown $list/Steppe_5_id:$second 20
click $list/Steppe_5_id:$second/JoinButton
expect-shown GameScene/HouseAds/AdPanel 20
wait 2.2
click GameScene/HouseAds/AdPanel/CloseButton
expect-log "JoinNewMap was caled!" 20
expect-log "Map Blocks Instatiated: $((side * side))" 120
expect-hidden GameScene/UI/PersistentLoading 60
wait 2
screenshot $work/second-map.png
quit
SCRIPT
# bob mines the neighbour of the far cell just before the player starts: his
# mining runs 6 s of real time at this clock, longer than the whole headless
# run, and the client plays ahead of real time, so it cannot wait for him.
api mine_pixel "{\"user_id\":$bobid,\"map_id\":$first,\"x\":$row,\"y\":$((col - 1))}" "$bobtoken" >"$work/bob.out"
run=(--headless --script "$work/script.txt" --server "$url" --data-dir "$work/client" "${clock[@]}")
set +e
/usr/bin/time -v "$bin/pixora" "${run[@]}" >"$work/client.out" 2>"$work/client.err"
code=$?
if [ "$window" = "--window" ] && [ $code = 0 ]; then
    # The window has no script: it opens signed in (the headless run kept the
    # session) on the player's map and stays open for WINDOW_SECONDS.
    /usr/bin/time -v timeout -s TERM "${WINDOW_SECONDS:-25}" "$bin/pixora" --server "$url" \
        --data-dir "$work/client" "${clock[@]}" >"$work/window.out" 2>"$work/window.err"
    # The headless run built two big grids; the window must have built a third.
    builds=$(cat "$work"/client/logs/pixora.log* | grep -c "Map Blocks Instatiated: $((side * side))" || true)
    [ "$builds" -ge 3 ] || { echo "the window built no big grid"; code=1; }
    echo "window:"
    grep -E "Maximum resident set size" "$work/window.err" || true
    echo "headless:"
fi
set -e
grep -E "Maximum resident set size|Elapsed" "$work/client.err" || true
echo "client exit $code; work folder $work"
exit $code
