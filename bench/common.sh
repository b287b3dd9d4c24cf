# Sourced by the benchmark scripts: where the build and the payload are, the payload and its
# packing made once, a private work directory, a manager directory beside an archive, and timing
# (best of runs, peak memory) and ratio helpers. Messages name the script (BENCH).
#
#   source "$(dirname "$0")/common.sh"
#   bench_init NAME BUILD_DIR      # sets BENCH, BUILD, PAYLOAD, MANAGER, KELOPACK, MAKE_PAYLOAD
set -euo pipefail
export LC_ALL=C

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Best times of bench_measure, by key.
declare -gA T
# Extra paths the exit trap removes besides WORK.
BENCH_CLEANUP=()

bench_init() {  # bench_init NAME BUILD_DIR
    BENCH=$1
    BUILD=$(cd "${2:-build}" && pwd)
    PAYLOAD=${KELO_PAYLOAD_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kelo-bench/p400}
    MANAGER="$BUILD/dist/kelomanager/kelomanager"
    KELOPACK="$BUILD/tools/kelopack/kelopack"
    MAKE_PAYLOAD=${KELO_MAKE_PAYLOAD:-$BENCH_DIR/make_payload.sh}
}

bench_fail() { echo "$BENCH: $*" >&2; exit 1; }

bench_require_tools() {  # bench_require_tools TOOL... : status 2 when one is missing
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "$BENCH: missing tool $tool" >&2; exit 2; }
    done
}

# Builds the targets, so that a benchmark never measures a stale program.
bench_build() { cmake --build "$BUILD" --target "$@" > /dev/null; }

bench_payload() {  # bench_payload [FILE...] : the 400 MB payload, made once (FILEs below PAYLOAD)
    local missing=0 file
    [ -d "$PAYLOAD/tree" ] || missing=1
    for file in "$@"; do [ -s "$PAYLOAD/$file" ] || missing=1; done
    if [ "$missing" = 1 ]; then
        echo "$BENCH: building the payload into $PAYLOAD (once; this takes a while)" >&2
        bash "$MAKE_PAYLOAD" 400 "$PAYLOAD" >&2
    fi
}

bench_pack() {  # bench_pack DIR [KELOPACK_OPTION...] : the payload packed into PAYLOAD/DIR, once
    local dir="$PAYLOAD/$1"
    shift
    if [ ! -s "$dir/manifest.json" ] || [ ! -s "$dir/Ostrel.tar.xz" ]; then
        echo "$BENCH: packing the payload into $dir (once)" >&2
        rm -rf "$dir"
        "$KELOPACK" archive "$PAYLOAD/tree" "$dir" --app-version "1.0 bench" "$@" >&2
    fi
}

bench_sums() {  # bench_sums MANIFEST OUT : an xxhsum check file of the manifest's hashes
    python3 - "$1" "$2" << 'EOF'
import json, sys
with open(sys.argv[2], "w") as out:
    for path, info in json.load(open(sys.argv[1]))["binaries"].items():
        out.write(f"{info['hash']}  {path}\n")
EOF
}

bench_workdir() {  # bench_workdir : WORK, a private directory removed (with BENCH_CLEANUP) on exit
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/kelo-$BENCH.XXXXXX")
    : > "$WORK/peaks"
    trap 'chmod -R u+w "$WORK" 2> /dev/null; rm -rf "$WORK" "${BENCH_CLEANUP[@]}"' EXIT
}

# bench_make_dist NAME ARCHIVE MANIFEST [INDEX] : a copy of the manager in WORK/NAME with the
# archive (linked, under its own name), the manifest and the member index beside it; prints the
# copy's path.
bench_make_dist() {
    local dist="$WORK/$1"
    mkdir -p "$dist/.kelomanager/_velkor"
    cp "$MANAGER" "$dist/kelomanager"
    ln -s "$2" "$dist/.kelomanager/_velkor/$(basename "$2")"
    cp "$3" "$dist/.kelomanager/_velkor/manifest.json"
    [ -z "${4:-}" ] || ln -s "$4" "$dist/.kelomanager/_velkor/$(basename "$4")"
    echo "$dist/kelomanager"
}

# bench_run_timed CMD... : wall seconds of one run (bash's microsecond clock: /usr/bin/time rounds
# to 10 ms); the peak resident memory of runs of a program matching BENCH_PEAK_OF goes to
# WORK/peaks as "KB KEY" (KEY: the case being measured).
BENCH_PEAK_OF='*/kelomanager'
bench_run_timed() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$WORK/time" -f "%M" "$@" > /dev/null 2> "$WORK/stderr" || {
        echo "$BENCH: failed: $*" >&2
        cat "$WORK/stderr" >&2
        exit 1
    }
    end=$EPOCHREALTIME
    # shellcheck disable=SC2053  # a pattern on purpose
    if [[ "$1" == $BENCH_PEAK_OF ]]; then echo "$(tail -1 "$WORK/time") ${BENCH_KEY:-}" >> "$WORK/peaks"; fi
    python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.4f}')" "$start" "$end"
}

bench_best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }

# bench_measure KEY SETUP CMD... : T[KEY] = the best of RUNS (or MEASURE_RUNS) runs, SETUP before each.
bench_measure() {
    local key=$1 setup=$2 i
    shift 2
    local times=()
    BENCH_KEY=$key
    for ((i = 0; i < ${MEASURE_RUNS:-$RUNS}; i++)); do
        $setup
        times+=("$(bench_run_timed "$@")")
    done
    T[$key]=$(bench_best "${times[@]}")
}

bench_peak_kb() { sort -n "$WORK/peaks" | tail -1 | cut -d' ' -f1; }

# A fresh, empty destination DEST.
bench_fresh() { rm -rf "$DEST"; mkdir -p "$DEST"; sync; }

bench_damage() {  # bench_damage LIST : the first byte of every file listed (below DEST) becomes X
    (cd "$DEST" && while IFS= read -r f; do printf 'X' | dd of="$f" bs=1 seek=0 conv=notrunc status=none; done < "$1")
}

bench_ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }

bench_verdict() {  # bench_verdict RATIO OP TARGET : yes or NO (OP is <= or <)
    python3 -c "import sys; r, t = float(sys.argv[1]), float(sys.argv[3]); print('yes' if (r <= t if sys.argv[2] == '<=' else r < t) else 'NO')" "$1" "$2" "$3"
}
