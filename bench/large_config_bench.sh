#!/bin/bash
# Configuration files near the 16 MiB limit of user text files, read as the programs read one:
# read, decoded, parsed with the place of every value and merged over a small default
# configuration (`config_bench time`, that is `read_config_file` and `merge_configs`), one file per
# run. The target case is 2 million values in one flow list (16 MB): at most 3 s and at most 20
# times the file's size in peak resident memory. A block mapping of 950,000 keys (16 MB) is
# measured beside it, without a target: each of its keys is an entry of its own in every mapping
# and table that holds it.
#
# Usage: bench/large_config_bench.sh [build-dir] [runs]
#
# Reports the best wall time of RUNS runs (default 3) and the highest peak resident set of those
# runs (/usr/bin/time), per case.
source "$(dirname "$0")/common.sh"
bench_init large_config_bench "${1:-build}"
RUNS=${2:-3}
BIN="$BUILD/bench/config_bench"

bench_require_tools python3 /usr/bin/time
bench_build config_bench
bench_workdir

"$BIN" generate-list "$WORK/list.yaml" 2000000
"$BIN" generate-mapping "$WORK/mapping.yaml" 950000

BENCH_PEAK_OF='*/config_bench'
for case in list mapping; do
    bench_measure "$case" : "$BIN" time "$WORK/$case.yaml" 1
done

peak_kb() { grep " $1\$" "$WORK/peaks" | sort -n | tail -1 | cut -d' ' -f1; }

python3 - "$RUNS" "$WORK/list.yaml" "${T[list]}" "$(peak_kb list)" "$WORK/mapping.yaml" "${T[mapping]}" \
    "$(peak_kb mapping)" << 'EOF'
import os, sys
runs = sys.argv[1]
cases = [("flow list, 2,000,000 values", *sys.argv[2:5], True),
         ("block mapping, 950,000 keys", *sys.argv[5:8], False)]
print(f"large_config_bench: read, decode, parse with places, merge; best of {runs} runs")
print(f"| {'file':28} | {'MB':>5} | {'seconds':>7} | {'peak MB':>7} | {'peak / size':>11} | {'<= 3 s':6} | {'<= 20 x':7} |")
print(f"|{'-' * 30}|{'-' * 7}|{'-' * 9}|{'-' * 9}|{'-' * 13}|{'-' * 8}|{'-' * 9}|")
for name, path, seconds, peak_kb, targeted in cases:
    size = os.path.getsize(path)
    seconds = float(seconds)
    peak = int(peak_kb) * 1024
    ratio = peak / size
    fast = ("yes" if seconds <= 3 else "NO") if targeted else "-"
    small = ("yes" if ratio <= 20 else "NO") if targeted else "-"
    print(f"| {name:28} | {size / 1e6:5.1f} | {seconds:7.3f} | {peak / 1e6:7.1f} | {ratio:11.1f} | {fast:6} | {small:7} |")
EOF
