#!/usr/bin/env bash
# Starts the client. Later steps add the embedded server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/build/bin/pixora" "$@"
