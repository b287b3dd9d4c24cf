#!/bin/bash
# Many small files: kelomanager extract against tar and xxhsum on 100,000 files of 0 to 4 KiB in
# 1,000 directories, as ratios measured in one run, with the peak memory of every extract run and
# the system calls per file.
#
# Usage: bench/small_files_bench.sh [build-dir] [runs]
#
# The tree is generated deterministically (the same files, names, contents and times on every
# machine: text of words drawn from a fixed vocabulary, every tenth file random bytes) into
# KELO_SMALL_PAYLOAD_DIR (default ${TMPDIR:-/tmp}/kelo-bench/small100k) once, and packed there with
# kelopack once; delete the directory to make it again.
#
# Cases (each the best of RUNS runs; page cache warm):
#   empty dir       extract vs tar -xJf of the same kelopack archive      (target <= 1.00)
#   up-to-date dir  extract vs xxhsum -H1 -q -c                           (target <= 1.00)
#   one file in ten differs   extract (informational)
# peak memory of every extract run (target < 64 MiB), and with strace -c -f (when installed) the
# system calls per file of an extraction into an empty directory and of an up-to-date check,
# ours and the reference's.
source "$(dirname "$0")/common.sh"
bench_init small_files_bench "${1:-build}"
RUNS=${2:-3}
PAYLOAD=${KELO_SMALL_PAYLOAD_DIR:-${TMPDIR:-/tmp}/kelo-bench/small100k}
FILES=100000
DIRS=1000

bench_require_tools tar xz xxhsum /usr/bin/time python3
bench_build kelomanager kelopack

if [ ! -s "$PAYLOAD/done" ]; then
    echo "small_files_bench: generating $FILES files into $PAYLOAD/tree (once)" >&2
    rm -rf "$PAYLOAD"
    mkdir -p "$PAYLOAD/tree"
    python3 - "$PAYLOAD/tree" "$FILES" "$DIRS" <<'EOF'
import os, random, sys
root, files, dirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20240101)
letters = "abcdefghijklmnopqrstuvwxyz"
vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 11))) for _ in range(4096)]
per_dir = files // dirs
for d in range(dirs):
    # ten groups of a hundred directories, as a product's tree has a few levels
    directory = os.path.join(root, f"group{d // 100:02d}", f"dir{d:04d}")
    os.makedirs(directory)
    for f in range(per_dir):
        size = rng.randint(0, 4096)
        if rng.randrange(10) == 0:
            data = rng.randbytes(size)
        else:
            text = " ".join(rng.choices(vocabulary, k=size // 4 + 1)).encode()
            data = text[:size]
        path = os.path.join(directory, f"file{f:03d}.{('txt', 'cfg', 'dat', 'py')[f % 4]}")
        with open(path, "wb") as out:
            out.write(data)
        stamp = 1704067200 + d * 3600 + f
        os.utime(path, (stamp, stamp))
EOF
    "$KELOPACK" archive "$PAYLOAD/tree" "$PAYLOAD/packed" --app-version "1.0 small" >&2
    bench_sums "$PAYLOAD/packed/manifest.json" "$PAYLOAD/sums.xxh64"
    echo done > "$PAYLOAD/done"
fi
ARCHIVE="$PAYLOAD/packed/Ostrel.tar.xz"
NFILES=$(wc -l < "$PAYLOAD/sums.xxh64")

bench_workdir
OURS=$(bench_make_dist dist "$ARCHIVE" "$PAYLOAD/packed/manifest.json")
cat "$ARCHIVE" > /dev/null

DEST="$WORK/dest"
damage() {  # one file in ten gets another first byte, keeping its size
    python3 - "$DEST" "$PAYLOAD/sums.xxh64" <<'EOF'
import os, sys
lines = open(sys.argv[2]).read().splitlines()
for line in lines[5::10]:
    path = os.path.join(sys.argv[1], line.split("  ", 1)[1])
    if os.path.getsize(path) > 0:
        with open(path, "r+b") as f:
            first = f.read(1)
            f.seek(0)
            f.write(b"X" if first != b"X" else b"Y")
EOF
}
full_then_damage() { bench_fresh; "$OURS" -q extract "$DEST" > /dev/null; damage; }

echo "small_files_bench: $NFILES files, $(du -sm "$PAYLOAD/tree" | cut -f1) MB on disk," \
     "archive $(du -m "$ARCHIVE" | cut -f1) MB; best of $RUNS runs each; $(nproc) processors" >&2
bench_measure ours_extract bench_fresh "$OURS" -q extract "$DEST"
bench_measure tar_extract bench_fresh tar -xJf "$ARCHIVE" -C "$DEST"
bench_fresh; "$OURS" -q extract "$DEST" > /dev/null
bench_measure ours_check true "$OURS" -q extract "$DEST"
bench_measure xxhsum_check true bash -c "cd '$DEST' && exec xxhsum -H1 -q -c '$PAYLOAD/sums.xxh64'"
bench_measure ours_partial full_then_damage "$OURS" -q extract "$DEST"
(cd "$DEST" && xxhsum -H1 -q -c "$PAYLOAD/sums.xxh64") \
    || bench_fail "the extracted files do not match the manifest"

row() {  # row CASE OURS REFNAME REF TARGET
    local r; r=$(bench_ratio "$2" "$4")
    printf '| %-15s | %9.3f | %-20s | %7.3f | %5s | <= %-4s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "$5" "$(bench_verdict "$r" "<=" "$5")"
}
echo
echo "| case            | extract s | reference            | ref s   | ratio | target  | ok  |"
echo "|-----------------|-----------|----------------------|---------|-------|---------|-----|"
row "empty dir" "${T[ours_extract]}" "tar -xJf" "${T[tar_extract]}" 1.00
row "up-to-date dir" "${T[ours_check]}" "xxhsum -H1 -q -c" "${T[xxhsum_check]}" 1.00
printf '| %-15s | %9.3f | %-20s | %7s | %5s | %-7s | %-3s |\n' "1 in 10 differs" "${T[ours_partial]}" "" "" "" "" ""
PEAK_KB=$(bench_peak_kb)
echo
echo "peak memory of kelomanager extract: $(python3 -c "print(f'{$PEAK_KB / 1024:.1f}')") MiB" \
     "(target < 64 MiB: $(python3 -c "print('yes' if $PEAK_KB < 64 * 1024 else 'NO')"))"

if command -v strace > /dev/null; then
    per_file() {  # per_file CMD... : system calls per file of one run, from strace -c -f
        strace -c -f -o "$WORK/strace" "$@" > /dev/null 2>&1 || true
        python3 - "$WORK/strace" "$NFILES" <<'EOF'
import sys
total, calls = 0, {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
        n = int(parts[3])
        calls[parts[-1]] = n
        total += n
files = int(sys.argv[2])
top = ", ".join(f"{name} {n / files:.2f}" for name, n in sorted(calls.items(), key=lambda kv: -kv[1])[:8])
print(f"{total / files:.1f} ({top})")
EOF
    }
    echo
    echo "| system calls per file  | ours | reference |"
    echo "|------------------------|------|-----------|"
    bench_fresh
    ours_x=$(per_file "$OURS" -q extract "$DEST")
    bench_fresh
    tar_x=$(per_file tar -xJf "$ARCHIVE" -C "$DEST")
    bench_fresh; "$OURS" -q extract "$DEST" > /dev/null
    ours_c=$(per_file "$OURS" -q extract "$DEST")
    xxh_c=$(per_file bash -c "cd '$DEST' && exec xxhsum -H1 -q -c '$PAYLOAD/sums.xxh64'")
    echo "| extract into empty dir | $ours_x | tar -xJf: $tar_x |"
    echo "| up-to-date check       | $ours_c | xxhsum -c: $xxh_c |"
else
    echo "small_files_bench: strace not installed, no system call counts" >&2
fi
