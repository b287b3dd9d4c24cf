#!/bin/bash
# file_hash against `xxhsum -H1` on one 256 MiB file held in the page cache.
# Usage: bench/hash_bench.sh [build-dir] [runs]
# Prints the best wall and CPU times of each over the runs and the ratio file_hash / xxhsum.
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-15}
BIN="$BUILD/bench/hash_bench"
if [ ! -x "$BIN" ]; then
    cmake --build "$BUILD" --target hash_bench >/dev/null
fi
command -v xxhsum >/dev/null || { echo "hash_bench: xxhsum not found (package xxhash)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/data.bin"
head -c $((256 * 1024 * 1024)) /dev/urandom >"$FILE"
cat "$FILE" >/dev/null  # into the page cache

ours=$("$BIN" hash "$FILE" | cut -d' ' -f1)
theirs=$(xxhsum -H1 "$FILE" 2>/dev/null | cut -d' ' -f1)
if [ "$ours" != "$theirs" ]; then
    echo "hash_bench: digests differ: file_hash $ours, xxhsum $theirs" >&2
    exit 1
fi
echo "hash_bench: 256 MiB in the page cache, best of $RUNS runs each (digest $ours)"
"$BIN" compare "$RUNS" "$FILE"
