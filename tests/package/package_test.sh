#!/usr/bin/env bash
# Builds both Debian packages from a build tree, unpacks them into a temporary
# root and checks them as an installation would see them: the files and their
# places, the package metadata (every dependency resolvable on this system,
# no -dev package), the systemd unit, then the unpacked server and client
# playing against each other headless from an unrelated working folder.
#
#   tests/package/package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pixora-package.XXXXXX")
server_pid=""
cleanup() {
    if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check_file() {
    [[ -f $root/$1 ]] || fail "$1 is not in the packages"
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack did not build the packages"
    exit 1
}
client_deb=$(ls "$work"/out/pixora_*.deb)
server_deb=$(ls "$work"/out/pixora-server_*.deb)
root=$work/root
for deb in "$client_deb" "$server_deb"; do
    dpkg-deb -x "$deb" "$root"
done

# Files, where an installation puts them.
for f in usr/games/pixora usr/share/pixora/config/client.toml usr/share/pixora/config/endpoints.toml \
    usr/share/applications/pixora.desktop usr/share/icons/hicolor/scalable/apps/pixora.svg \
    usr/bin/pixora-server usr/share/pixora-server/config/server.toml etc/pixora/server.toml \
    etc/pixora/endpoints.toml lib/systemd/system/pixora-server.service; do
    check_file "$f"
done
grep -q '^db = "/var/lib/pixora/server.db"' "$root/etc/pixora/server.toml" ||
    fail "/etc/pixora/server.toml does not keep the database under /var/lib/pixora"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/pixora.desktop" || fail "the desktop entry is not valid"
fi

# What a Debian maintainer checks: lintian without an error or warning that
# the packages do not override with a reason, the hardening of both programs
# (control-flow protection aside: Debian 12's start files lack it, so no
# program of Debian 12 passes that line), man pages, changelog and copyright,
# and debug symbols kept in the -dbgsym packages.
if command -v lintian >/dev/null; then
    findings=$(lintian --fail-on none "$client_deb" "$server_deb" "$work"/out/*.ddeb 2>/dev/null |
        grep -E '^[EW]: ' || true)
    [[ -z $findings ]] || fail "lintian: $findings"
fi
if command -v hardening-check >/dev/null; then
    hardening-check --nocfprotection "$root/usr/games/pixora" "$root/usr/bin/pixora-server" >"$work/hardening.log" ||
        fail "hardening-check: $(cat "$work/hardening.log")"
fi
for f in usr/share/man/man6/pixora.6.gz usr/share/man/man8/pixora-server.8.gz \
    usr/share/doc/pixora/copyright usr/share/doc/pixora/changelog.Debian.gz \
    usr/share/doc/pixora-server/copyright usr/share/doc/pixora-server/changelog.Debian.gz; do
    check_file "$f"
done
for program in pixora pixora-server; do
    ls "$work"/out/"$program"-dbgsym_*.ddeb >/dev/null 2>&1 || fail "no $program-dbgsym package"
done
# The version: git describe and a Debian revision, the same in both packages.
version=$(dpkg-deb -f "$client_deb" Version)
[[ $version == *-* && $version == "$(dpkg-deb -f "$server_deb" Version)" ]] ||
    fail "version $version has no Debian revision or differs between the packages"

# Metadata: names, runtime dependencies that this system can satisfy.
resolvable() {
    local name=${1%%:*}
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        apt-cache show "$name" >/dev/null 2>&1
}
for deb in "$client_deb" "$server_deb"; do
    package=$(dpkg-deb -f "$deb" Package)
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ -n $depends ]] || fail "$package declares no dependencies"
    IFS=',' read -ra groups <<<"$depends"
    for group in "${groups[@]}"; do
        ok=no
        IFS='|' read -ra choices <<<"$group"
        for choice in "${choices[@]}"; do
            name=$(echo "$choice" | sed -E 's/\(.*\)//; s/[[:space:]]//g')
            [[ $name == *-dev ]] && fail "$package depends on the development package $name"
            resolvable "$name" && ok=yes
        done
        [[ $ok == yes ]] || fail "$package: dependency '$group' cannot be satisfied here"
    done
done
[[ $(dpkg-deb -f "$client_deb" Package) == pixora ]] || fail "the client package is not named pixora"
[[ $(dpkg-deb -f "$server_deb" Package) == pixora-server ]] || fail "the server package is not named pixora-server"
dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles | grep -qx /etc/pixora/server.toml ||
    fail "/etc/pixora/server.toml is not a configuration file of pixora-server"
dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./postinst | grep -q 'adduser --system' ||
    fail "pixora-server does not make its own system user"

# The unit: its own user, hardening, graceful stop, and systemd's own check when there is one.
unit=$root/lib/systemd/system/pixora-server.service
for line in User=pixora StateDirectory=pixora KillSignal=SIGTERM NoNewPrivileges=yes ProtectSystem=strict \
    "ExecStart=/usr/bin/pixora-server --config /etc/pixora/server.toml"; do
    grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
if command -v systemd-analyze >/dev/null; then
    # verify resolves ExecStart on this system: check a copy that names the unpacked program.
    mkdir -p "$work/unit"
    sed "s#/usr/bin/pixora-server#$root/usr/bin/pixora-server#" "$unit" >"$work/unit/pixora-server.service"
    verify=$(systemd-analyze verify "$work/unit/pixora-server.service" 2>&1 || true)
    # (the man page named by Documentation= lies in the unpacked tree, not in the system's manual)
    if echo "$verify" | grep -v "Failed to resolve unit alias\|Cannot add dependency job\|not found, ignoring\|network-online\|Command .man pixora-server" |
        grep -q "pixora-server.service"; then
        echo "$verify" >&2
        fail "systemd-analyze verify finds faults in the unit"
    fi
fi

# The unpacked programs run from a folder that holds no settings of ours.
cd "$work"
data=$work/data
mkdir -p "$data"
echo long-enough-secret | "$root/usr/bin/pixora-server" user add packaged - packaged@example.com \
    --db "$data/server.db" >"$work/useradd.log" 2>&1 || {
    cat "$work/useradd.log" >&2
    fail "pixora-server user add failed"
}
"$root/usr/bin/pixora-server" --host 127.0.0.1 --port 0 --db "$data/server.db" >"$work/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 1 300); do
    url=$(grep -m1 -o 'listening on http://[^ ]*' "$work/server.log" | sed 's/^listening on //' || true)
    [[ -n $url ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $url ]]; then
    cat "$work/server.log" >&2
    fail "the unpacked server did not start"
    exit 1
fi
cat >"$work/play.txt" <<'SCRIPT'
expect-shown LogScene/RegisterScreen 60
click-text "I have an account: sign in"
type "@Username or e-mail" packaged
type LogScene/SignInScreen/Password long-enough-secret
click LogScene/SignInScreen/SignInButton
expect-shown GameScene 60
expect-text packaged 60
quit
SCRIPT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/xdg \
    "$root/usr/games/pixora" --headless --script "$work/play.txt" --server "$url" \
    --data-dir "$work/client" >"$work/client.log" 2>&1 || {
    tail -n 20 "$work/client.log" >&2
    fail "the unpacked client did not sign in on the unpacked server"
}
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly on SIGTERM"
server_pid=""

if [[ $failures -gt 0 ]]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "packages pixora and pixora-server: files, metadata, unit and a headless game all fine"
