#!/bin/bash
# A million advances of one progress bar drawn on a pseudo-terminal (through script), so that
# the bar really redraws; the program reports the time and how often it drew.
# Usage: bench/progress_bench.sh [build-dir] [advances]
set -euo pipefail

BUILD=${1:-build}
ADVANCES=${2:-1000000}
BIN="$BUILD/bench/progress_bench"
if [ ! -x "$BIN" ]; then
    cmake --build "$BUILD" --target progress_bench >/dev/null
fi
# The bar goes to the pseudo-terminal; only the report line is kept.
COLUMNS=100 script -qec "$BIN time $ADVANCES" /dev/null </dev/null | tr '\r' '\n' | grep -a 'progress_bench:' | sed 's/.*progress_bench:/progress_bench:/'
