#!/bin/bash
# The up-to-date check with nothing of the files in the page cache: kelomanager extract on an
# up-to-date directory against `xxhsum -H1 -c` of the same files, as a ratio measured in one run.
#
# Usage: bench/cold_check_bench.sh [build-dir] [runs]
#
# The payload is the tree that bench/make_payload.sh builds (about 400 MB of real
# binaries in 2,269 files), looked for in KELO_PAYLOAD_DIR (default ${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400) and
# packed once by kelopack into its blocks/ directory (as bench/blocks_bench.sh does). The runs of
# the two commands alternate; before each one the files leave the page cache:
#   KELO_DROP_CACHES=1   `sync; echo 3 > /proc/sys/vm/drop_caches`: every cache of the machine,
#                        file metadata and both programs included; the default for root
#   KELO_DROP_CACHES=0   posix_fadvise(POSIX_FADV_DONTNEED) on every file of the directory: their
#                        data leaves the cache, their metadata may stay; nobody else is touched;
#                        the default for other users
# The target: the check takes at most 1.1 times as long as xxhsum (best of RUNS runs each; the
# medians are shown too, as a shared machine makes single runs noisy). KELO_EARLIER_MANAGER names
# another build of kelomanager (an earlier commit) to time in the same runs, for a before/after.
source "$(dirname "$0")/common.sh"
bench_init cold_check_bench "${1:-build}"
RUNS=${2:-7}

bench_require_tools xxhsum python3
bench_build kelomanager kelopack
bench_payload
PACKED="$PAYLOAD/blocks"
bench_pack blocks

bench_workdir
DIST=$(dirname "$(bench_make_dist dist "$PACKED/Ostrel.tar.xz" "$PACKED/manifest.json")")
bench_sums "$PACKED/manifest.json" "$WORK/sums.xxh64"
EARLIER=${KELO_EARLIER_MANAGER:-}
if [ -n "$EARLIER" ]; then
    mkdir -p "$WORK/earlier"
    cp "$EARLIER" "$WORK/earlier/kelomanager"
    ln -s "$DIST/.kelomanager" "$WORK/earlier/.kelomanager"
fi
DEST="$WORK/dest"
"$DIST/kelomanager" -q extract "$DEST" > /dev/null
sync

if [ "${KELO_DROP_CACHES:-$([ "$(id -u)" = 0 ] && echo 1 || echo 0)}" = 1 ]; then
    HOW="sync; echo 3 > /proc/sys/vm/drop_caches"
    evict() { sync; echo 3 > /proc/sys/vm/drop_caches; }
else
    HOW="posix_fadvise(POSIX_FADV_DONTNEED) on each file"
    evict() {
        python3 - "$DEST" <<'EOF'
import os, sys
for root, dirs, files in os.walk(sys.argv[1]):
    for name in files:
        fd = os.open(os.path.join(root, name), os.O_RDONLY | os.O_NOFOLLOW)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
EOF
    }
fi
timed() {  # wall seconds of one run, after the files left the cache
    evict
    local start end
    start=$EPOCHREALTIME
    "$@" > /dev/null 2> "$WORK/stderr" || { cat "$WORK/stderr" >&2; bench_fail "failed: $*"; }
    end=$EPOCHREALTIME
    python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.4f}')" "$start" "$end"
}
LOAD_BEFORE=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
ours=() theirs=() earlier=()
for ((i = 0; i < RUNS; i++)); do
    ours+=("$(timed "$DIST/kelomanager" -q extract "$DEST")")
    theirs+=("$(timed bash -c "cd '$DEST' && exec xxhsum -H1 -q -c '$WORK/sums.xxh64'")")
    [ -z "$EARLIER" ] || earlier+=("$(timed "$WORK/earlier/kelomanager" -q extract "$DEST")")
done
LOAD_AFTER=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
python3 - "$HOW" "$RUNS" "${ours[*]}" "${theirs[*]}" "$LOAD_BEFORE" "$LOAD_AFTER" "${earlier[*]:-}" <<'EOF'
import statistics, sys
how, runs, load_before, load_after = sys.argv[1], sys.argv[2], sys.argv[5], sys.argv[6]
earlier = [float(x) for x in sys.argv[7].split()]
ours = [float(x) for x in sys.argv[3].split()]
theirs = [float(x) for x in sys.argv[4].split()]
print(f"cold_check_bench: cache emptied by {how}; {runs} runs each, alternating; load average {load_before} before, {load_after} after")
print()
print("| up-to-date check, cold cache | best s | median s |")
print("|------------------------------|--------|----------|")
print(f"| kelomanager extract          | {min(ours):6.3f} | {statistics.median(ours):8.3f} |")
print(f"| xxhsum -H1 -c                | {min(theirs):6.3f} | {statistics.median(theirs):8.3f} |")
if earlier:
    print(f"| earlier kelomanager extract  | {min(earlier):6.3f} | {statistics.median(earlier):8.3f} |")
best, median = min(ours) / min(theirs), statistics.median(ours) / statistics.median(theirs)
print(f"| ratio (target <= 1.10)       | {best:6.2f} | {median:8.2f} |")
if earlier:
    print(f"| earlier / xxhsum             | {min(earlier) / min(theirs):6.2f} "
          f"| {statistics.median(earlier) / statistics.median(theirs):8.2f} |")
print()
print("target met:", "yes" if best <= 1.10 else "NO")
EOF
