#!/bin/bash
# Makes cells-in-the-map-row.db with a server that keeps a map's cells in one
# value of its row (schema version 6): the first maps, a 37 x 59 map (three
# rows of cells after the migration, the last one short), two minings settled
# on it and a fruit taken on map 1.
#   make-cells-in-the-map-row.sh DIR-WITH-OLD-pixora-server OUT.db
set -e
BIN=$1
OUT=$2
D=$(mktemp -d)
echo 'password1' | "$BIN/pixora-server" --db "$D/server.db" user add dev - dev@example.com --dev >/dev/null
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BIN/pixora-server" --db "$D/server.db" --host 127.0.0.1 --port "$PORT" --time-scale 60 >"$D/log" 2>&1 &
PID=$!
sleep 1
U=http://127.0.0.1:$PORT
TOKEN=$(curl -s "$U/login" -d '{"credential":"dev","password":"password1"}' |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
A="Authorization: Bearer $TOKEN"
curl -s "$U/map/create" -H "$A" -d '{"name":"Odd","x_size":37,"y_size":59,"users":5}'
curl -s "$U/mine_pixel" -H "$A" -d '{"user_id":1,"map_id":5,"x":36,"y":58}'
curl -s "$U/mine_pixel" -H "$A" -d '{"user_id":1,"map_id":5,"x":17,"y":21}'
curl -s "$U/mine_pixel" -H "$A" -d '{"user_id":1,"map_id":1,"x":3,"y":4}'
sleep 8
curl -s "$U/sync" -H "$A" -d '{"map_id":5,"map_x":0,"map_y":0}' >/dev/null
curl -s "$U/sync" -H "$A" -d '{"map_id":1,"map_x":0,"map_y":0}' >/dev/null
kill "$PID"
wait "$PID" || true
cp "$D/server.db" "$OUT"
rm -rf "$D"
