#!/bin/bash
# A 1 MB configuration file (10,000 keys nested 5 deep): reading, decoding, parsing with the place
# of every value and merging it (config_bench) against PyYAML's C loader alone on the same text,
# which runs the same libyaml parser without keeping places or sources.
# Usage: bench/config_bench.sh [build-dir] [runs]
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-10}
BIN="$BUILD/bench/config_bench"
if [ ! -x "$BIN" ]; then
    cmake --build "$BUILD" --target config_bench >/dev/null
fi
if ! python3 -c 'import yaml; yaml.CSafeLoader' 2>/dev/null; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get install -y -q python3-yaml >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/large.yaml"
"$BIN" generate "$FILE"

ours=$("$BIN" time "$FILE" "$RUNS")
theirs=$(python3 - "$FILE" "$RUNS" <<'PY'
import sys, time, yaml
text = open(sys.argv[1], encoding="utf-8").read()
best = min(
    (lambda t0: (yaml.load(text, Loader=yaml.CSafeLoader), time.perf_counter() - t0)[1])(time.perf_counter())
    for _ in range(int(sys.argv[2])))
print("%.1f ms" % (best * 1000))
PY
)
echo "config_bench: $(wc -c <"$FILE") bytes, best of $RUNS runs each"
echo "  read, decode, parse with places, merge: $ours"
echo "  PyYAML CSafeLoader alone:               $theirs"
