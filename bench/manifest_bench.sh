#!/bin/bash
# Reading a huge manifest: 888,625 files, in the written form (four blanks of indentation) and
# without white space, through the manager's reader; the general reader (a tree of values) once
# for comparison; and the cost of adding keys to a platform::Mapping as it grows.
#
# Usage: bench/manifest_bench.sh [build-dir] [runs] [entries]
#
# Targets: at least 150 MB/s (wall and processor time, best of RUNS), at most 100 bytes per
# entry beyond the path texts (held by the record, and at the peak of a read), and no growth of
# the cost per key with the mapping's size beyond what the memory caches explain (O(1) on average).
set -euo pipefail
export LC_ALL=C

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
ENTRIES=${3:-888625}
BIN="$BUILD/bench/manifest_bench"
[ -x "$BIN" ] || cmake --build "$BUILD" --target manifest_bench >/dev/null

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelo-manifest-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BIN" generate "$ENTRIES" "$WORK/indented.json"
"$BIN" generate "$ENTRIES" "$WORK/compact.json" compact

field() { sed -n "s/^$1 //p" "$2"; }
check() { python3 -c "import sys; print('yes' if float(sys.argv[1]) $2 float(sys.argv[3]) else 'NO')" "$1" "$2" "$3"; }

echo "manifest_bench: $ENTRIES entries, best of $RUNS reads each; $(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg)" >&2
echo
echo "| manifest form | MB | MB/s wall | MB/s cpu | held B/entry | peak B/entry | >=150 MB/s cpu | <=100 B/entry |"
echo "|---------------|----|-----------|----------|--------------|--------------|----------------|---------------|"
for form in indented compact; do
    "$BIN" read "$WORK/$form.json" "$RUNS" > "$WORK/$form.out"
    mb=$(python3 -c "print(f'{$(field bytes "$WORK/$form.out") / 1e6:.0f}')")
    wall=$(field mb_per_s_wall "$WORK/$form.out")
    cpu=$(field mb_per_s_cpu "$WORK/$form.out")
    held=$(field held_bytes_per_entry "$WORK/$form.out")
    peak=$(field peak_bytes_per_entry "$WORK/$form.out")
    printf '| %-13s | %s | %9s | %8s | %12s | %12s | %-14s | %-13s |\n' "$form" "$mb" "$wall" "$cpu" "$held" "$peak" \
        "$(check "$cpu" '>=' 150)" "$(check "$peak" '<=' 100)"
done
echo
"$BIN" general "$WORK/compact.json" > "$WORK/general.out"
echo "general reader (tree of values), compact form: parse $(field general_parse_cpu_s "$WORK/general.out") s," \
     "record $(field general_structure_cpu_s "$WORK/general.out") s of processor time"
echo
echo "| mapping keys | us per key added |"
echo "|--------------|------------------|"
"$BIN" mapping | while read -r _ keys _ us; do printf '| %12s | %16s |\n' "$keys" "$us"; done
