#!/bin/bash
# Records per second through the logging layer: a disabled logger (level check only), a plain
# file handler and the bzip2 rotating handler, all through getLogger's adapter.
# Usage: bench/logging_bench.sh [build-dir] [records]
set -euo pipefail

BUILD=${1:-build}
RECORDS=${2:-200000}
BIN="$BUILD/bench/logging_bench"
if [ ! -x "$BIN" ]; then
    cmake --build "$BUILD" --target logging_bench >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo "logging_bench: $RECORDS records per file handler"
"$BIN" "$WORK" "$RECORDS"
