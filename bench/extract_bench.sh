#!/bin/bash
# kelomanager extract against tar and xxhsum on the same data, as ratios measured in one run.
#
# Usage: bench/extract_bench.sh [build-dir] [runs]
#
# The payload is the tree that bench/make_payload.sh builds (real executables and
# libraries, about 400 MB in 3,000 files) and its single-block payload.tar.xz. It is looked for in
# KELO_PAYLOAD_DIR (default ${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400); when missing it is built there once, which
# takes a while. kelopack's own archive of the tree is made once beside it.
#
# Cases (each the best of RUNS runs, the up-to-date check of at least 15; page cache warm):
#   empty dir, kelopack archive   extract vs tar -xJf            (target <= 0.65)
#                                 extract vs tar -I 'xz -T0' -xf (target <= 1.00)
#   empty dir, tar -cJf archive   extract vs tar -xJf            (target <= 1.05)
#   up-to-date dir                extract vs xxhsum -H1 -c       (target <= 1.15)
#   10% of files differ           extract vs tar -xJf whole      (target <  1.00)
#   10% differ, manifest reversed extract vs tar -xJf whole      (target <  1.00: still one pass)
# and the peak memory of every extract run (target < 64 MiB).
set -euo pipefail
export LC_ALL=C

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-2}
PAYLOAD=${KELO_PAYLOAD_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400}
MANAGER="$BUILD/dist/kelomanager/kelomanager"
KELOPACK="$BUILD/tools/kelopack/kelopack"
MAKE_PAYLOAD=${KELO_MAKE_PAYLOAD:-$(dirname "$0")/make_payload.sh}

for t in tar xz xxhsum /usr/bin/time python3; do
    command -v "$t" >/dev/null || { echo "extract_bench: missing tool $t" >&2; exit 2; }
done
[ -x "$MANAGER" ] || cmake --build "$BUILD" --target kelomanager >/dev/null
[ -x "$KELOPACK" ] || cmake --build "$BUILD" --target kelopack >/dev/null

if [ ! -d "$PAYLOAD/tree" ] || [ ! -s "$PAYLOAD/payload.tar.xz" ]; then
    echo "extract_bench: building the payload into $PAYLOAD (once; this takes a while)" >&2
    bash "$MAKE_PAYLOAD" 400 "$PAYLOAD" >&2
fi
PACKED="$PAYLOAD/kelopack"
if [ ! -s "$PACKED/manifest.json" ] || [ ! -s "$PACKED/Ostrel.tar.xz" ]; then
    echo "extract_bench: packing the payload with kelopack (once)" >&2
    rm -rf "$PACKED"
    "$KELOPACK" archive "$PAYLOAD/tree" "$PACKED" --app-version "1.0 bench" >&2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelo-extract-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# A copy of the manager beside a given archive and manifest.
make_dist() {  # make_dist NAME ARCHIVE MANIFEST
    local dist="$WORK/$1"
    mkdir -p "$dist/.kelomanager/_velkor"
    cp "$MANAGER" "$dist/kelomanager"
    ln -s "$2" "$dist/.kelomanager/_velkor/$(basename "$2")"
    cp "$3" "$dist/.kelomanager/_velkor/manifest.json"
    echo "$dist/kelomanager"
}
MT=$(make_dist mt "$PACKED/Ostrel.tar.xz" "$PACKED/manifest.json")
# The same files, read from the single-block archive that `tar -cJf` makes.
python3 - "$PACKED/manifest.json" "$WORK/single.json" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]), object_pairs_hook=dict)
m["archive_file"] = "payload.tar.xz"
json.dump(m, open(sys.argv[2], "w"), indent=4)
EOF
ST=$(make_dist st "$PAYLOAD/payload.tar.xz" "$WORK/single.json")
# The manifest in reverse order: one pass over the archive whatever the manifest's order.
python3 - "$PACKED/manifest.json" "$WORK/reversed.json" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]), object_pairs_hook=dict)
m["binaries"] = dict(reversed(list(m["binaries"].items())))
json.dump(m, open(sys.argv[2], "w"), indent=4)
EOF
REV=$(make_dist rev "$PACKED/Ostrel.tar.xz" "$WORK/reversed.json")

# Checksum file for xxhsum -c, and every 10th file for the partial update.
python3 - "$PACKED/manifest.json" "$WORK/sums.xxh64" "$WORK/list10.txt" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]))
files = list(m["binaries"].items())
with open(sys.argv[2], "w") as out:
    for path, info in files:
        out.write(f"{info['hash']}  {path}\n")
with open(sys.argv[3], "w") as out:
    for path, info in files[5::10]:
        if info["size"] > 0:
            out.write(path + "\n")
EOF
NFILES=$(wc -l < "$WORK/sums.xxh64")
DATA_MB=$(python3 -c "import json,sys; print(round(sum(i['size'] for i in json.load(open(sys.argv[1]))['binaries'].values())/1e6))" "$PACKED/manifest.json")
cat "$PACKED/Ostrel.tar.xz" "$PAYLOAD/payload.tar.xz" > /dev/null

DEST="$WORK/dest"
PEAK_KB=0
# run_timed CMD... : wall seconds of one run; records the peak resident memory of kelomanager runs
# (wall time from bash's microsecond clock: /usr/bin/time rounds to 10 ms, too coarse for the check)
run_timed() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$WORK/time" -f "%M" "$@" > /dev/null 2> "$WORK/stderr" || {
        echo "extract_bench: failed: $*" >&2; cat "$WORK/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    if [[ "$1" == */kelomanager ]]; then tail -1 "$WORK/time" >> "$WORK/peaks"; fi
    python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.4f}')" "$start" "$end"
}
fresh() { rm -rf "$DEST"; mkdir -p "$DEST"; sync; }
best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
damage() {  # rewrites one byte of every listed file, keeping its size
    (cd "$DEST" && while IFS= read -r f; do printf 'X' | dd of="$f" bs=1 seek=0 conv=notrunc status=none; done < "$WORK/list10.txt")
}

declare -A T
measure() {  # measure KEY SETUP CMD... : best of RUNS
    local key=$1 setup=$2; shift 2
    local times=()
    for ((i = 0; i < ${MEASURE_RUNS:-$RUNS}; i++)); do
        $setup
        times+=("$(run_timed "$@")")
    done
    T[$key]=$(best "${times[@]}")
}
full_then_damage() { fresh; "$MT" -q extract "$DEST" > /dev/null; damage; }

echo "extract_bench: $NFILES files, $DATA_MB MB; best of $RUNS runs each; $(nproc) processors" >&2
measure ours_mt fresh "$MT" -q extract "$DEST"
measure tar_mt fresh tar -xJf "$PACKED/Ostrel.tar.xz" -C "$DEST"
measure tar_t0 fresh tar -I 'xz -T0' -xf "$PACKED/Ostrel.tar.xz" -C "$DEST"
measure ours_st fresh "$ST" -q extract "$DEST"
measure tar_st fresh tar -xJf "$PAYLOAD/payload.tar.xz" -C "$DEST"
fresh; "$MT" -q extract "$DEST" > /dev/null
# The check takes a tenth of a second: more runs, so that the best is not a lucky one-off.
MEASURE_RUNS=$((RUNS > 15 ? RUNS : 15)) measure ours_check true "$MT" -q extract "$DEST"
MEASURE_RUNS=$((RUNS > 15 ? RUNS : 15)) measure xxhsum_check true bash -c "cd '$DEST' && exec xxhsum -H1 -q -c '$WORK/sums.xxh64'"
measure ours_partial full_then_damage "$MT" -q extract "$DEST"
measure ours_partial_rev full_then_damage "$REV" -q extract "$DEST"
"$MT" -q extract "$DEST" > /dev/null && (cd "$DEST" && xxhsum -H1 -q -c "$WORK/sums.xxh64") \
    || { echo "extract_bench: the extracted files do not match the manifest" >&2; exit 1; }

ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
row() {  # row CASE OURS REFNAME REF TARGET_OP TARGET
    local r; r=$(ratio "$2" "$4")
    local ok; ok=$(python3 -c "import sys; r,t=float(sys.argv[1]),float(sys.argv[3]); print('yes' if (r<=t if sys.argv[2]=='<=' else r<t) else 'NO')" "$r" "$5" "$6")
    printf '| %-34s | %9.3f | %-24s | %7.3f | %5s | %s %-4s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "$5" "$6" "$ok"
}
echo
echo "| case                               | extract s | reference                | ref s   | ratio | target  | ok  |"
echo "|------------------------------------|-----------|--------------------------|---------|-------|---------|-----|"
row "empty dir, kelopack archive" "${T[ours_mt]}" "tar -xJf" "${T[tar_mt]}" "<=" 0.65
row "empty dir, kelopack archive" "${T[ours_mt]}" "tar -I 'xz -T0' -xf" "${T[tar_t0]}" "<=" 1.00
row "empty dir, tar -cJf archive" "${T[ours_st]}" "tar -xJf" "${T[tar_st]}" "<=" 1.05
row "up-to-date dir" "${T[ours_check]}" "xxhsum -H1 -c" "${T[xxhsum_check]}" "<=" 1.15
row "10% differ" "${T[ours_partial]}" "tar -xJf (whole)" "${T[tar_mt]}" "<" 1.00
row "10% differ, manifest reversed" "${T[ours_partial_rev]}" "tar -xJf (whole)" "${T[tar_mt]}" "<" 1.00
PEAK_KB=$(sort -n "$WORK/peaks" | tail -1)
PEAK_MB=$(python3 -c "print(f'{$PEAK_KB / 1024:.1f}')")
echo
echo "peak memory of kelomanager extract: $PEAK_MB MiB (target < 64 MiB: $(python3 -c "print('yes' if $PEAK_KB < 64 * 1024 else 'NO')"))"
