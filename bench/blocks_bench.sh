#!/bin/bash
# Partial updates with kelopack's block-aligned archive and its member index, against tar on the
# same archive, as ratios measured in one run.
#
# Usage: bench/blocks_bench.sh [build-dir] [runs]
#
# The payload is the tree that bench/make_payload.sh builds (real executables and
# libraries, about 400 MB in 2,269 files), its single-block payload.tar.xz (`xz -6`) and
# list10.txt (every 10th file in archive order, about 10 % of the bytes). It is looked for in
# KELO_PAYLOAD_DIR (default ${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400) and built there once when missing. Two
# archives of the tree are packed once beside it (packing 400 MB takes minutes):
#   blocks/    kelopack's defaults: member-aligned blocks, x86 filter, member index (with
#              KELO_PACK_OPTIONS, such as "--block-size 2", in blocks-<options>/ instead)
#   today/     the earlier layout: 8 MiB blocks counted from the start, no filter, no index
#
# Cases (each the best of RUNS runs; page cache warm):
#   10% differ, index              extract vs tar -xJf of the whole archive   (target <= 0.20)
#   10% differ, index removed      extract vs tar -xJf of the whole archive   (the whole stream)
#   empty dir, block archive       extract vs extract of the earlier layout   (target <= 1.00)
#   archive size                   blocks vs single-block xz -6               (target <= 1.00)
# and the blocks decoded, and the peak memory of every extract run.
source "$(dirname "$0")/common.sh"
bench_init blocks_bench "${1:-build}"
RUNS=${2:-2}

bench_require_tools tar xz /usr/bin/time python3
bench_build kelomanager kelopack
bench_payload payload.tar.xz list10.txt
PACK_OPTIONS=(${KELO_PACK_OPTIONS:-})
BLOCKS_DIR=blocks$(printf '%s' "${KELO_PACK_OPTIONS:-}" | tr -c 'A-Za-z0-9' '-' | sed 's/^-*/-/; s/^-$//')
bench_pack "$BLOCKS_DIR" "${PACK_OPTIONS[@]}"
bench_pack today --block-size 8 --large-block-size 8 --filter none
rm -f "$PAYLOAD/today/Ostrel.tar.xz.idx"

bench_workdir
make_dist() {  # make_dist NAME PACKED_DIR [no-index]
    local index="$2/Ostrel.tar.xz.idx"
    [ "${3:-}" != no-index ] && [ -e "$index" ] || index=
    bench_make_dist "$1" "$2/Ostrel.tar.xz" "$2/manifest.json" "$index"
}
BLOCKS=$(make_dist blocks "$PAYLOAD/$BLOCKS_DIR")
NOINDEX=$(make_dist noindex "$PAYLOAD/$BLOCKS_DIR" no-index)
TODAY=$(make_dist today "$PAYLOAD/today")
cat "$PAYLOAD/$BLOCKS_DIR/Ostrel.tar.xz" "$PAYLOAD/today/Ostrel.tar.xz" > /dev/null

DEST="$WORK/dest"
full_then_damage() { bench_fresh; "$BLOCKS" -q extract "$DEST" > /dev/null; bench_damage "$PAYLOAD/list10.txt"; sync; }

NFILES=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['binaries']))" "$PAYLOAD/$BLOCKS_DIR/manifest.json")
echo "blocks_bench: archive $BLOCKS_DIR/; $NFILES files, $(wc -l < "$PAYLOAD/list10.txt") differ; best of $RUNS runs each; $(nproc) processors" >&2
bench_measure tar bench_fresh tar -xJf "$PAYLOAD/$BLOCKS_DIR/Ostrel.tar.xz" -C "$DEST"
bench_measure partial full_then_damage "$BLOCKS" -q extract "$DEST"
bench_measure partial_noindex full_then_damage "$NOINDEX" -q extract "$DEST"
bench_measure full bench_fresh "$BLOCKS" -q extract "$DEST"
bench_measure full_today bench_fresh "$TODAY" -q extract "$DEST"
# What the partial run decoded, from its own record.
full_then_damage
# The record is logged at INFO, which -v shows on standard output.
DECODED=$("$BLOCKS" -v extract "$DEST" 2>/dev/null | sed -n 's/.*Decoding \([0-9]* of [0-9]* blocks\) of .*: \(.*\)$/\1: \2/p')
(cd "$DEST" && xxhsum -H1 -q -c "$PAYLOAD/payload.xxh64") || bench_fail "the extracted files do not match"

row() {  # row CASE OURS REFNAME REF TARGET
    local r; r=$(bench_ratio "$2" "$4")
    printf '| %-32s | %9.3f | %-30s | %8.3f | %5s | %-7s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "${5:+<= $5}" \
        "$([ -n "$5" ] && bench_verdict "$r" "<=" "$5" || echo "-")"
}
SIZE_BLOCKS=$(stat -c %s "$PAYLOAD/$BLOCKS_DIR/Ostrel.tar.xz")
SIZE_TODAY=$(stat -c %s "$PAYLOAD/today/Ostrel.tar.xz")
SIZE_XZ6=$(stat -c %s "$PAYLOAD/payload.tar.xz")
echo
echo "| case                             | seconds   | reference                      | ref      | ratio | target  | ok  |"
echo "|----------------------------------|-----------|--------------------------------|----------|-------|---------|-----|"
row "10% differ, index" "${T[partial]}" "tar -xJf (whole)" "${T[tar]}" 0.20
row "10% differ, index removed" "${T[partial_noindex]}" "tar -xJf (whole)" "${T[tar]}" ""
row "empty dir, block archive" "${T[full]}" "extract, earlier layout" "${T[full_today]}" 1.00
row "empty dir, block archive" "${T[full]}" "tar -xJf (whole)" "${T[tar]}" ""
echo
echo "| archive                                   | bytes      | / single-block xz -6 |"
echo "|-------------------------------------------|------------|----------------------|"
printf '| %-41s | %10d | %20s |\n' "kelopack, blocks and x86 (default)" "$SIZE_BLOCKS" "$(bench_ratio "$SIZE_BLOCKS" "$SIZE_XZ6")"
printf '| %-41s | %10d | %20s |\n' "earlier layout (8 MiB blocks, no filter)" "$SIZE_TODAY" "$(bench_ratio "$SIZE_TODAY" "$SIZE_XZ6")"
printf '| %-41s | %10d | %20s |\n' "single-block xz -6 (tar -cJf)" "$SIZE_XZ6" "1.00"
echo
echo "partial update decoded: $DECODED"
# The same update over HTTP range requests (docs/distribution.md): the chosen blocks, adjacent
# ones in one range, plus what a client reads first (manifest, member index, the archive's tail
# with the xz index and footer).
xz -lv --robot "$PAYLOAD/$BLOCKS_DIR/Ostrel.tar.xz" > "$WORK/xz-list"
python3 - "$PAYLOAD/$BLOCKS_DIR" "$PAYLOAD/list10.txt" "$WORK/xz-list" <<'EOF2'
import os, sys
packed, wanted_list, xz_list = sys.argv[1:4]
def key(name):  # member order: by components
    return name.split("/")
blocks = [l.split("\t") for l in open(xz_list) if l.startswith("block\t")]
offsets = [int(b[4]) for b in blocks]       # compressed offset
sizes = [int(b[6]) for b in blocks]         # total size
lines = open(os.path.join(packed, "Ostrel.tar.xz.idx")).read().splitlines()[4:]
assert len(lines) == len(blocks)
named = [(key(l[7:]), i) for i, l in enumerate(lines) if l.startswith("member ")]
chosen = set()
for name in open(wanted_list).read().splitlines():
    k = key(name)
    at = max(j for j, (n, _) in enumerate(named) if n <= k)
    end = named[at + 1][1] if at + 1 < len(named) else len(blocks)
    chosen.update(range(named[at][1], end))
runs, previous = 0, None
for b in sorted(chosen):
    if previous is None or b != previous + 1:
        runs += 1
    previous = b
archive = os.path.getsize(os.path.join(packed, "Ostrel.tar.xz"))
tail = archive - (offsets[-1] + sizes[-1])
first = os.path.getsize(os.path.join(packed, "manifest.json")) + os.path.getsize(
    os.path.join(packed, "Ostrel.tar.xz.idx")) + tail
data = sum(sizes[b] for b in chosen)
mb = lambda n: f"{n / 1e6:.1f} MB"
print(f"HTTP range requests for the update: {len(chosen)} of {len(blocks)} blocks in {runs} ranges, {mb(data)}, "
      f"plus {mb(first)} of manifest, index and the archive's tail: {mb(data + first)} "
      f"against {mb(archive + first - tail)} for manifest and whole archive ({(data + first) / (archive + first - tail):.2f})")
EOF2
python3 - "$WORK/peaks" <<'EOF2'
import sys
peaks = {}
for line in open(sys.argv[1]):
    kb, key = line.split()
    peaks[key] = max(peaks.get(key, 0), int(kb))
print("peak memory of kelomanager extract, MiB: " + ", ".join(f"{k} {v / 1024:.1f}" for k, v in peaks.items()))
EOF2
