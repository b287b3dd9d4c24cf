#!/bin/bash
# install-kelomanager against cp -a of the same files, and its start-up against the manager's,
# as ratios measured in one run.
#
# Usage: bench/install_bench.sh [build-dir] [runs]
#
# The product is the payload tree of extract_bench.sh (KELO_PAYLOAD_DIR, built by
# KELO_MAKE_PAYLOAD when missing), packed by kelopack as the manager's archive (the same cached
# archive extract_bench.sh makes). The manager directory holds the built manager, that archive
# and its manifest, the logging configuration and the update scripts; kelopack packs it with the
# plain installer into one installer file.
#
# Cases (each the best of RUNS runs; page cache warm):
#   empty destination   install-kelomanager DEST vs cp -a of the manager directory (target <= 2.5)
#   start-up            install-kelomanager --help vs kelomanager --help, best of 20 (target <= 2.0)
# The two commands of a case take turns. The installer unpacks into a directory on the
# destination's file system (its files are then moved into place); KELO_INSTALL_TMPDIR puts it
# elsewhere, such as /dev/shm, where they are copied instead. cp -a copies the same tree from
# the same file system as the installer's unpacked one.
# and the peak memory of every install run (target < 64 MiB).
set -euo pipefail
export LC_ALL=C

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-3}
PAYLOAD=${KELO_PAYLOAD_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400}
MAKE_PAYLOAD=${KELO_MAKE_PAYLOAD:-$(dirname "$0")/make_payload.sh}
MANAGER="$BUILD/dist/kelomanager/kelomanager"
PLAIN_INSTALLER="$BUILD/installer/install-kelomanager"
KELOPACK="$BUILD/tools/kelopack/kelopack"
SOURCES=$(cd "$(dirname "$0")/.." && pwd)

for t in cp /usr/bin/time python3; do
    command -v "$t" >/dev/null || { echo "install_bench: missing tool $t" >&2; exit 2; }
done
for target in kelomanager install-kelomanager kelopack; do cmake --build "$BUILD" --target "$target" >/dev/null; done

if [ ! -d "$PAYLOAD/tree" ]; then
    echo "install_bench: building the payload into $PAYLOAD (once; this takes a while)" >&2
    bash "$MAKE_PAYLOAD" 400 "$PAYLOAD" >&2
fi
PACKED="$PAYLOAD/kelopack"
if [ ! -s "$PACKED/manifest.json" ] || [ ! -s "$PACKED/Ostrel.tar.xz" ]; then
    echo "install_bench: packing the payload with kelopack (once)" >&2
    rm -rf "$PACKED"
    "$KELOPACK" archive "$PAYLOAD/tree" "$PACKED" --app-version "1.0 bench" >&2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelo-install-bench.XXXXXX")
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
MGR="$WORK/manager"
UNPACK_DIR=$(mktemp -d "${KELO_INSTALL_TMPDIR:-$WORK}/kelo-install-bench-tmp.XXXXXX")
REF_DIR=$(mktemp -d "${KELO_INSTALL_TMPDIR:-$WORK}/kelo-install-bench-ref.XXXXXX")
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK" "$UNPACK_DIR" "$REF_DIR"' EXIT
mkdir -p "$MGR/.kelomanager/_velkor"
cp "$MANAGER" "$MGR/kelomanager"
cp "$PACKED/manifest.json" "$PACKED/Ostrel.tar.xz" "$MGR/.kelomanager/_velkor/"
cp "$SOURCES/src/kelomanager/data/kelomanager-logging.yaml" "$SOURCES/src/install-kelomanager/data/"KELO_update.* "$MGR/"
INSTALLER="$WORK/install-kelomanager"
"$KELOPACK" installer "$MGR" --app-version "1.0 bench" --stub "$PLAIN_INSTALLER" --output "$INSTALLER" >&2
cp -a "$MGR" "$REF_DIR/_velkor"
DATA_MB=$(du -sm "$MGR" | cut -f1)
cat "$INSTALLER" "$MGR/kelomanager" "$MGR/.kelomanager/_velkor/Ostrel.tar.xz" > /dev/null

DEST="$WORK/dest"
# run_timed CMD... : wall seconds of one run; records the peak resident memory of installer runs
run_timed() {
    local start end
    start=$EPOCHREALTIME
    TMPDIR="$UNPACK_DIR" /usr/bin/time -o "$WORK/time" -f "%M" "$@" > /dev/null 2> "$WORK/stderr" || {
        echo "install_bench: failed: $*" >&2; cat "$WORK/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    if [[ "$1" == */install-kelomanager ]]; then tail -1 "$WORK/time" >> "$WORK/peaks"; fi
    python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.4f}')" "$start" "$end"
}
fresh() { rm -rf "$DEST"; sync; }
best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
declare -A T
# measure_pair KEY_A KEY_B SETUP RUNS -- CMD_A... -- CMD_B... : best of RUNS each, the two
# commands taking turns, so that a change in the machine's load meets both alike.
measure_pair() {
    local key_a=$1 key_b=$2 setup=$3 runs=$4; shift 5
    local a=() b=()
    while [ "$1" != "--" ]; do a+=("$1"); shift; done
    shift
    local times_a=() times_b=()
    for ((i = 0; i < runs; i++)); do
        $setup
        times_a+=("$(run_timed "${a[@]}")")
        $setup
        times_b+=("$(run_timed "$@")")
    done
    T[$key_a]=$(best "${times_a[@]}")
    T[$key_b]=$(best "${times_b[@]}")
}

echo "install_bench: manager directory of $DATA_MB MB, unpacked on $(df --output=fstype "$UNPACK_DIR" | tail -1), destination on $(df --output=fstype "$WORK" | tail -1); best of $RUNS runs each; $(nproc) processors" >&2
measure_pair ours cp fresh "$RUNS" -- "$INSTALLER" -q "$DEST" -- cp -a "$REF_DIR/_velkor" "$DEST"
fresh
"$INSTALLER" -q "$DEST" > /dev/null
[ -z "$(ls -A "$UNPACK_DIR")" ] || { echo "install_bench: the installer left files in its temporary directory" >&2; exit 1; }
cmp "$DEST/.kelomanager/_velkor/Ostrel.tar.xz" "$MGR/.kelomanager/_velkor/Ostrel.tar.xz"
measure_pair ours_help manager_help true 20 -- "$INSTALLER" --help -- "$MANAGER" --help

ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
row() {  # row CASE OURS REFNAME REF TARGET
    local r; r=$(ratio "$2" "$4")
    local ok; ok=$(python3 -c "import sys; print('yes' if float(sys.argv[1]) <= float(sys.argv[2]) else 'NO')" "$r" "$5")
    printf '| %-20s | %8.3f | %-20s | %7.3f | %5s | <= %-4s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "$5" "$ok"
}
echo
echo "| case                 | ours s   | reference            | ref s   | ratio | target  | ok  |"
echo "|----------------------|----------|----------------------|---------|-------|---------|-----|"
row "empty destination" "${T[ours]}" "cp -a" "${T[cp]}" 2.5
row "start-up (--help)" "${T[ours_help]}" "kelomanager --help" "${T[manager_help]}" 2.0
PEAK_KB=$(sort -n "$WORK/peaks" | tail -1)
echo
echo "peak memory of install-kelomanager: $(python3 -c "print(f'{$PEAK_KB / 1024:.1f}')") MiB (target < 64 MiB: $(python3 -c "print('yes' if $PEAK_KB < 64 * 1024 else 'NO')"))"
