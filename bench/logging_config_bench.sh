#!/bin/bash
# What the shipped logging configuration costs at start-up: `kelomanager nop` with
# kelomanager-logging.yaml beside the manager (read, checked, applied, and its log file written)
# against the same manager without it (the built-in configuration: the console only).
#
# Usage: bench/logging_config_bench.sh [build-dir] [runs]
#
# Each manager is a copy in a directory of its own; the two take turns, so that a change in the
# machine's load meets both alike. Reports the median wall time of RUNS runs (default 30) of each
# and their difference (target: at most 20 ms). The configured runs write their log below the
# copy's logs/ directory, which grows by a few records per run, as it does in use.
source "$(dirname "$0")/common.sh"
bench_init logging_config_bench "${1:-build}"
RUNS=${2:-30}
CONFIG="$BUILD/dist/kelomanager/kelomanager-logging.yaml"

bench_require_tools python3
bench_build kelomanager kelomanager_logging_config

bench_workdir
mkdir -p "$WORK/plain" "$WORK/configured" "$WORK/cwd"
cp "$MANAGER" "$WORK/plain/kelomanager"
cp "$MANAGER" "$WORK/configured/kelomanager"
cp "$CONFIG" "$WORK/configured/"
# No configuration of the user's own may take part.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_CONFIG_DIRS="$WORK/etc"
cd "$WORK/cwd"

# run_timed PROGRAM: wall seconds of one `PROGRAM nop`
run_timed() {
    local start end
    start=$EPOCHREALTIME
    "$1" nop > /dev/null 2> "$WORK/stderr" || { cat "$WORK/stderr" >&2; bench_fail "failed: $1"; }
    end=$EPOCHREALTIME
    echo "$start $end"
}

# Warm the page cache for both.
run_timed "$WORK/plain/kelomanager" > /dev/null
run_timed "$WORK/configured/kelomanager" > /dev/null

: > "$WORK/plain.times"
: > "$WORK/configured.times"
for _ in $(seq "$RUNS"); do
    run_timed "$WORK/plain/kelomanager" >> "$WORK/plain.times"
    run_timed "$WORK/configured/kelomanager" >> "$WORK/configured.times"
done
[ -s "$WORK/configured/logs/kelomanager.log" ] || bench_fail "the configured runs wrote no log"

python3 - "$WORK/plain.times" "$WORK/configured.times" "$RUNS" <<'EOF'
import statistics, sys
def median_ms(path):
    return statistics.median((float(e) - float(s)) * 1000 for s, e in (l.split() for l in open(path)))
plain, configured, runs = median_ms(sys.argv[1]), median_ms(sys.argv[2]), sys.argv[3]
extra = configured - plain
print(f"kelomanager nop, median of {runs} runs each")
print(f"  built-in configuration (console only):  {plain:7.2f} ms")
print(f"  shipped configuration (console + file): {configured:7.2f} ms")
print(f"  extra: {extra:6.2f} ms (target <= 20 ms) {'OK' if extra <= 20 else 'OVER'}")
EOF
