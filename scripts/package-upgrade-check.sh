#!/usr/bin/env bash
# Installs pixora-server in a fresh minbase Debian 12 (the tarball of
# scripts/fresh-debian-check.sh) with systemd installed but not running, as
# on an image being prepared: the service is enabled on installation, an
# administrator disables it, an upgrade to a newer build keeps it disabled,
# a removal and a purge leave nothing behind.
#
#   sudo scripts/package-upgrade-check.sh OLD.deb NEW.deb
#
# Without systemd running, `systemctl enable/disable/is-enabled` work on the
# unit files and links, which is what an upgrade must keep.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
tarball=$repo/build/fresh-debian/bookworm-minbase.tar.gz
[[ -s $tarball ]] || { echo "package-upgrade-check: run scripts/fresh-debian-check.sh once first" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/pixora-upgrade.XXXXXX")
chmod 755 "$root"
cleanup() {
    umount -l "$root/proc" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
tar -xzf "$tarball" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
cp "$old" "$root/tmp/old.deb"
cp "$new" "$root/tmp/new.deb"

run() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 /bin/bash -c "$1"; }
step() { echo "\$ $1"; run "$1"; }

run "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq systemd >/dev/null 2>&1"
step "apt-get install -y -qq /tmp/old.deb >/dev/null 2>&1; dpkg-query -W pixora-server"
step "systemctl is-enabled pixora-server.service || true"
step "stat -c '%U:%G %a %n' /etc/pixora/server.toml /var/lib/pixora; getent passwd pixora"
step "systemctl disable pixora-server.service"
step "apt-get install -y -qq /tmp/new.deb >/dev/null 2>&1; dpkg-query -W pixora-server"
state=$(run "systemctl is-enabled pixora-server.service || true")
echo "systemctl is-enabled after the upgrade: $state"
step "stat -c '%U:%G %a %n' /etc/pixora/server.toml"
step "apt-get purge -y -qq pixora-server >/dev/null 2>&1; ls /etc/pixora /var/lib/pixora 2>&1 || true; getent passwd pixora || echo 'no pixora user'"
if [[ $state != disabled ]]; then
    echo "package-upgrade-check: FAILED: the upgrade did not keep the service disabled" >&2
    exit 1
fi
echo "package-upgrade-check: the administrator's disable survived the upgrade"
