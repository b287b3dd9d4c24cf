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
source "$(dirname "$0")/common.sh"
bench_init install_bench "${1:-build}"
RUNS=${2:-3}
PLAIN_INSTALLER="$BUILD/installer/install-kelomanager"
SOURCES=$(cd "$(dirname "$0")/.." && pwd)

bench_require_tools cp /usr/bin/time python3
bench_build kelomanager install-kelomanager kelopack
bench_payload
PACKED="$PAYLOAD/kelopack"
bench_pack kelopack

bench_workdir
UNPACK_DIR=$(mktemp -d "${KELO_INSTALL_TMPDIR:-$WORK}/kelo-install-bench-tmp.XXXXXX")
REF_DIR=$(mktemp -d "${KELO_INSTALL_TMPDIR:-$WORK}/kelo-install-bench-ref.XXXXXX")
BENCH_CLEANUP=("$UNPACK_DIR" "$REF_DIR")
MGR="$WORK/manager"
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
# The installer unpacks into UNPACK_DIR, which must be empty after every run.
export TMPDIR="$UNPACK_DIR"
BENCH_PEAK_OF='*/install-kelomanager'
fresh() { rm -rf "$DEST"; sync; }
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
        times_a+=("$(bench_run_timed "${a[@]}")")
        $setup
        times_b+=("$(bench_run_timed "$@")")
    done
    T[$key_a]=$(bench_best "${times_a[@]}")
    T[$key_b]=$(bench_best "${times_b[@]}")
}

echo "install_bench: manager directory of $DATA_MB MB, unpacked on $(df --output=fstype "$UNPACK_DIR" | tail -1), destination on $(df --output=fstype "$WORK" | tail -1); best of $RUNS runs each; $(nproc) processors" >&2
measure_pair ours cp fresh "$RUNS" -- "$INSTALLER" -q "$DEST" -- cp -a "$REF_DIR/_velkor" "$DEST"
fresh
"$INSTALLER" -q "$DEST" > /dev/null
[ -z "$(ls -A "$UNPACK_DIR")" ] || bench_fail "the installer left files in its temporary directory"
cmp "$DEST/.kelomanager/_velkor/Ostrel.tar.xz" "$MGR/.kelomanager/_velkor/Ostrel.tar.xz"
measure_pair ours_help manager_help true 20 -- "$INSTALLER" --help -- "$MANAGER" --help

row() {  # row CASE OURS REFNAME REF TARGET
    local r; r=$(bench_ratio "$2" "$4")
    printf '| %-20s | %8.3f | %-20s | %7.3f | %5s | <= %-4s | %-3s |\n' "$1" "$2" "$3" "$4" "$r" "$5" "$(bench_verdict "$r" "<=" "$5")"
}
echo
echo "| case                 | ours s   | reference            | ref s   | ratio | target  | ok  |"
echo "|----------------------|----------|----------------------|---------|-------|---------|-----|"
row "empty destination" "${T[ours]}" "cp -a" "${T[cp]}" 2.5
row "start-up (--help)" "${T[ours_help]}" "kelomanager --help" "${T[manager_help]}" 2.0
PEAK_KB=$(bench_peak_kb)
echo
echo "peak memory of install-kelomanager: $(python3 -c "print(f'{$PEAK_KB / 1024:.1f}')") MiB (target < 64 MiB: $(python3 -c "print('yes' if $PEAK_KB < 64 * 1024 else 'NO')"))"
