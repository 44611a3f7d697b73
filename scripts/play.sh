#!/usr/bin/env bash
# Plays the game (make play builds first, then runs this).
#
# Starts pixora-server on loopback with a free port and its database under the
# user's data directory, starts the client on it, and stops the server when
# the client quits. Given --server URL, or with a server set in the player's
# settings file or PIXORA_ENDPOINTS_SERVER_URL, the client plays on that server
# and none is started. Other arguments go to the
# client, e.g. scripts/play.sh --demo.
#
# With no display the client cannot open its window: this says so and plays a
# short scripted tour headless instead (the account screens, a registration,
# the game scene, a tap on a cell), writing screenshots and printing where they are.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${PIXORA_BIN:-$root/build/bin}
# Both programs read their settings from config/ of the working directory.
cd "$root"

for program in pixora pixora-server; do
    if [[ ! -x "$bin/$program" ]]; then
        echo "play: $bin/$program is not built; run make play (it builds first)" >&2
        exit 1
    fi
done

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
server_dir=$data_home/pixora/server
server_pid=""
tour_dir=""

cleanup() {
    if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    if [[ -n $tour_dir ]]; then
        rm -rf "$tour_dir"
    fi
}
trap cleanup EXIT
# Ctrl-C and kill end the script through the EXIT trap, so the server stops too.
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the server and sets server_url from its "listening on URL" line.
start_server() {
    mkdir -p "$server_dir"
    chmod 700 "$data_home/pixora" "$server_dir" 2>/dev/null || true
    local log=$server_dir/server.log
    "$bin/pixora-server" --config config/server.toml --host 127.0.0.1 --port 0 \
        --db "$server_dir/pixora.db" >"$log" 2>&1 &
    server_pid=$!
    local line=""
    for _ in $(seq 1 200); do
        line=$(grep -m1 -o 'listening on https\?://[^ ]*' "$log" || true)
        if [[ -n $line ]]; then
            break
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            server_pid=""
            echo "play: the game server did not start; its log ($log) ends with:" >&2
            tail -n 5 "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [[ -z $line ]]; then
        echo "play: the game server did not report its address within 20 s; see $log" >&2
        exit 1
    fi
    server_url=${line#listening on }
    echo "play: game server at $server_url (database and log in $server_dir)"
}

client_args=("$@")
given_server=no
for arg in "$@"; do
    if [[ $arg == --server || $arg == --server=* ]]; then
        given_server=yes
    fi
done
# A server chosen in the player's settings (~/.config/pixora/client.toml) or
# PIXORA_ENDPOINTS_SERVER_URL is used as it is.
user_server=$("$bin/pixora" --print-user-server 2>/dev/null || true)
if [[ $given_server == yes ]]; then
    :
elif [[ -n $user_server ]]; then
    echo "play: playing on the configured game server $user_server"
else
    start_server
    client_args=(--server "$server_url" "${client_args[@]}")
fi

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    status=0
    "$bin/pixora" "${client_args[@]}" || status=$?
    exit "$status"
fi

echo "play: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open."
echo "play: playing a short scripted tour headless instead."
shots=$data_home/pixora/tour
mkdir -p "$shots"
# The tour plays with a fresh client data directory, so the player's own
# sign-in stays as it is; the account it registers stays on the server.
tour_dir=$(mktemp -d "${TMPDIR:-/tmp}/pixora-tour.XXXXXX")
tourist=tour$(date +%s)
cat >"$tour_dir/tour.txt" <<EOF
# The account screens (after the content update check), then a new account,
# the map tutorial, the game scene and a first dig next to the avatar.
expect-shown LogScene/RegisterScreen 20
wait 1
screenshot 1-register.png
type @Username $tourist
type @E-mail $tourist@example.com
type @Password tour-password-$RANDOM
click LogScene/RegisterScreen/TermsToggle
screenshot 2-registering.png
click-text Register
expect-shown GameScene/UI/TutorialPanel 20
screenshot 3-tutorial.png
click GameScene/UI/TutorialPanel/Card/SkipButton
expect-log "start cell is row" 20
wait 3
screenshot 4-game.png
tap-cell ~0 ~1
wait 2
screenshot 5-mining.png
quit
EOF
# The client's terminal output and its whole log (every request and answer,
# kept in its data directory) are copied beside the screenshots.
log=$shots/tour.log
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin/pixora" --headless --script "$tour_dir/tour.txt" \
    --data-dir "$tour_dir/data" --screenshot-dir "$shots" "${client_args[@]}" 2>"$shots/tour-terminal.log" || status=$?
cat "$tour_dir"/data/logs/pixora.log* >"$log" 2>/dev/null || cp "$shots/tour-terminal.log" "$log"
if [[ $status -eq 0 ]]; then
    echo "play: tour done; screenshots are in $shots (the client's log: $log)"
else
    echo "play: the tour stopped early (exit $status); its report:" >&2
    grep -A1 '^FAILED at line\|^Script error' "$shots/tour-terminal.log" >&2 || tail -n 5 "$shots/tour-terminal.log" >&2
    echo "play: the screenshots it took are in $shots (the client's log: $log)" >&2
fi
exit "$status"
