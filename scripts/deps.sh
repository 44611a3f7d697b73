#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, so a
# second run does nothing:
#
#   scripts/deps.sh [SET...]
#
# With no SET only what building and playing needs; "test" adds the test tool
# chain, "package" the packaging tools. As root it installs directly; as any
# other user through sudo, and says so when there is no sudo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sets=" $* "
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" |
    awk -v sets="$sets" 'NF && (NF == 1 || index(sets, " " $2 " ")) {print $1}')
missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#wanted[@]} packages present"
    exit 0
fi
echo "deps: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "deps: these packages are missing and installing them needs root; there is no sudo here." >&2
        echo "deps: as root run: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
