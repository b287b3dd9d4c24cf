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
source "$(dirname "$0")/common.sh"
bench_init extract_bench "${1:-build}"
RUNS=${2:-2}

bench_require_tools tar xz xxhsum /usr/bin/time python3
bench_build kelomanager kelopack
bench_payload payload.tar.xz
PACKED="$PAYLOAD/kelopack"
bench_pack kelopack

bench_workdir
MT=$(bench_make_dist mt "$PACKED/Ostrel.tar.xz" "$PACKED/manifest.json")
# The same files, read from the single-block archive that `tar -cJf` makes.
python3 - "$PACKED/manifest.json" "$WORK/single.json" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]), object_pairs_hook=dict)
m["archive_file"] = "payload.tar.xz"
json.dump(m, open(sys.argv[2], "w"), indent=4)
EOF
ST=$(bench_make_dist st "$PAYLOAD/payload.tar.xz" "$WORK/single.json")
# The manifest in reverse order: one pass over the archive whatever the manifest's order.
python3 - "$PACKED/manifest.json" "$WORK/reversed.json" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]), object_pairs_hook=dict)
m["binaries"] = dict(reversed(list(m["binaries"].items())))
json.dump(m, open(sys.argv[2], "w"), indent=4)
EOF
REV=$(bench_make_dist rev "$PACKED/Ostrel.tar.xz" "$WORK/reversed.json")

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
full_then_damage() { bench_fresh; "$MT" -q extract "$DEST" > /dev/null; bench_damage "$WORK/list10.txt"; }

echo "extract_bench: $NFILES files, $DATA_MB MB; best of $RUNS runs each; $(nproc) processors" >&2
bench_measure ours_mt bench_fresh "$MT" -q extract "$DEST"
bench_measure tar_mt bench_fresh tar -xJf "$PACKED/Ostrel.tar.xz" -C "$DEST"
bench_measure tar_t0 bench_fresh tar -I 'xz -T0' -xf "$PACKED/Ostrel.tar.xz" -C "$DEST"
bench_measure ours_st bench_fresh "$ST" -q extract "$DEST"
bench_measure tar_st bench_fresh tar -xJf "$PAYLOAD/payload.tar.xz" -C "$DEST"
bench_fresh; "$MT" -q extract "$DEST" > /dev/null
# The check takes a tenth of a second: more runs, so that the best is not a lucky one-off.
MEASURE_RUNS=$((RUNS > 15 ? RUNS : 15)) bench_measure ours_check true "$MT" -q extract "$DEST"
MEASURE_RUNS=$((RUNS > 15 ? RUNS : 15)) bench_measure xxhsum_check true bash -c "cd '$DEST' && exec xxhsum -H1 -q -c '$WORK/sums.xxh64'"
bench_measure ours_partial full_then_damage "$MT" -q extract "$DEST"
bench_measure ours_partial_rev full_then_damage "$REV" -q extract "$DEST"
"$MT" -q extract "$DEST" > /dev/null && (cd "$DEST" && xxhsum -H1 -q -c "$WORK/sums.xxh64") \
    || bench_fail "the extracted files do not match the manifest"

row() {  # row CASE OURS REFNAME REF TARGET_OP TARGET
    local r; r=$(bench_ratio "$2" "$4")
    printf '| %-34s | %9.3f | %-24s | %7.3f | %5s | %s %-4s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "$5" "$6" \
        "$(bench_verdict "$r" "$5" "$6")"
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
PEAK_KB=$(bench_peak_kb)
PEAK_MB=$(python3 -c "print(f'{$PEAK_KB / 1024:.1f}')")
echo
echo "peak memory of kelomanager extract: $PEAK_MB MiB (target < 64 MiB: $(python3 -c "print('yes' if $PEAK_KB < 64 * 1024 else 'NO')"))"
