#!/usr/bin/env bash
# Plays a newcomer on a bare Debian 12: a minbase system (debootstrap
# --variant=minbase bookworm) gets a clone of this repository and runs the
# README's set-up, `make play` then `make test`, once as root and once as a
# user with sudo, each in a fresh copy of that system. A bare system has no
# make: it is installed first, as the README says.
#
#   sudo scripts/fresh-debian-check.sh [root|user|both] [--jobs N]
#
# Needs root (chroot, mounts) and debootstrap (make deps DEPS_SETS=package).
# The minbase system is made once and kept as a tarball under
# build/fresh-debian/, so a second run starts in seconds; each run's whole
# output is in build/fresh-debian/MODE.log. Takes about a quarter of an hour a
# mode (a full build without a compiler cache, and the whole suite).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
modes=both
jobs=6
while [[ $# -gt 0 ]]; do
    case $1 in
    root | user | both) modes=$1 ;;
    --jobs) jobs=$2; shift ;;
    *) echo "usage: $0 [root|user|both] [--jobs N]" >&2; exit 2 ;;
    esac
    shift
done
[[ $modes == both ]] && modes="root user"
if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-debian-check: needs root (debootstrap, chroot and mounts)" >&2
    exit 2
fi
command -v debootstrap >/dev/null || { echo "fresh-debian-check: needs debootstrap" >&2; exit 2; }

cache=$repo/build/fresh-debian
mkdir -p "$cache"
tarball=$cache/bookworm-minbase.tar.gz
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [[ ! -s $tarball ]]; then
    echo "fresh-debian-check: making the minbase system (once; kept in $tarball)"
    made=$(mktemp -d "${TMPDIR:-/tmp}/pixora-minbase.XXXXXX")
    debootstrap --variant=minbase bookworm "$made" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
        tail -n 20 "$cache/debootstrap.log" >&2
        rm -rf "$made"
        exit 1
    }
    tar -czf "$tarball.part" -C "$made" . && mv "$tarball.part" "$tarball"
    rm -rf "$made"
fi

root=""
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
    [[ -n $root ]] && rm -rf "$root"
    root=""
}
trap cleanup EXIT
mount_in() { # SOURCE TARGET [mount options...]
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounted+=("$root$2")
}

# A fresh system from the tarball, with the clone in HOME of the given user.
make_system() { # HOME
    root=$(mktemp -d "${TMPDIR:-/tmp}/pixora-fresh.XXXXXX")
    tar -xzf "$tarball" -C "$root"
    chmod 755 "$root" # mktemp's 0700 would shut every other user out of the system
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Services that packages install are not started inside the chroot.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    mount_in proc /proc -t proc
    mount_in sysfs /sys -t sysfs
    mount_in /dev /dev --bind
    mount_in devpts /dev/pts -t devpts
    mount_in tmpfs /dev/shm -t tmpfs -o mode=1777
    mount_in tmpfs /tmp -t tmpfs -o mode=1777
    # The clone, as a newcomer gets it (committed files only).
    git clone -q --no-hardlinks "$repo" "$root$1/pixora"
    git -C "$root$1/pixora" checkout -q "$(git -C "$repo" rev-parse HEAD)"
}

in_system() { # COMMAND...: runs in the fresh system, output to the mode's log
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        TERM=dumb LANG=C.UTF-8 "$@"
}

status=0
for mode in $modes; do
    log=$cache/$mode.log
    : >"$log"
    start=$(date +%s)
    if [[ $mode == root ]]; then
        make_system /root
        steps=(
            "apt-get update -qq && apt-get install -y -qq make"
            "cd /root/pixora && JOBS=$jobs make play"
            "cd /root/pixora && JOBS=$jobs make test"
        )
        run() { in_system HOME=/root /bin/bash -c "$1"; }
    else
        make_system /home/player
        # The user's own sudo, as on a desktop installation.
        in_system /bin/bash -c "apt-get update -qq && apt-get install -y -qq sudo && useradd -m -s /bin/bash player &&
            echo 'player ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/player && chown -R player: /home/player" \
            >>"$log" 2>&1
        steps=(
            "sudo apt-get update -qq && sudo apt-get install -y -qq make"
            "cd ~/pixora && JOBS=$jobs make play"
            "cd ~/pixora && JOBS=$jobs make test"
        )
        run() { in_system /usr/sbin/runuser -u player -- /usr/bin/env HOME=/home/player /bin/bash -c "$1"; }
    fi
    for step in "${steps[@]}"; do
        echo "[$mode] \$ $step" | tee -a "$log"
        step_start=$(date +%s)
        if ! run "$step" </dev/null >>"$log" 2>&1; then
            echo "[$mode] FAILED after $(($(date +%s) - step_start)) s; the log's end ($log):"
            tail -n 30 "$log"
            status=1
            break
        fi
        echo "[$mode] ok in $(($(date +%s) - step_start)) s" | tee -a "$log"
    done
    grep -E '^play: |tests passed|tests failed' "$log" | sed "s/^/[$mode] /" || true
    echo "[$mode] done in $(($(date +%s) - start)) s"
    cleanup
done
exit "$status"
