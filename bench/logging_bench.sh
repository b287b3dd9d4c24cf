#!/bin/bash
# Records per second through the logging layer: a disabled logger (level check only), a plain
# file handler and the bzip2 rotating handler, all through getLogger's adapter.
# Also the worst single log call while the bzip2 handler rolls a ROLLOVER_MB (default 10) file over.
# Usage: bench/logging_bench.sh [build-dir] [records] [rollover-MB]
set -euo pipefail

BUILD=${1:-build}
RECORDS=${2:-200000}
ROLLOVER_MB=${3:-10}
BIN="$BUILD/bench/logging_bench"
if [ ! -x "$BIN" ]; then
    cmake --build "$BUILD" --target logging_bench >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo "logging_bench: $RECORDS records per file handler"
"$BIN" "$WORK" "$RECORDS" "$ROLLOVER_MB"
