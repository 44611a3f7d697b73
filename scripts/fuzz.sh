#!/usr/bin/env bash
# Runs every libFuzzer target in DIR for SECONDS each, starting from its seed corpus.
set -euo pipefail
dir=$1
seconds=${2:-20}
corpus_root=$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/corpus
shopt -s nullglob
for target in "$dir"/fuzz_*; do
    name=$(basename "$target")
    work=$(mktemp -d)
    [ -d "$corpus_root/$name" ] && cp -r "$corpus_root/$name/." "$work/"
    echo "fuzz: $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 "$work" 2>&1 | tail -n 3
    rm -rf "$work"
done
