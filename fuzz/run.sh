#!/usr/bin/env bash
# Runs every fuzz target (or those named: text_decoder, yaml_loader, config_file, manifest_reader,
# json_pull_reader, packed_payload, block_index, record_format) for SECONDS seconds (default 60)
# on its seed corpus fuzz/corpus/<name>/, as many at once as there are processors, after
# building them with `make fuzz` in the sanitizer tree (build-asan, or $FUZZ_BUILD). Inputs the
# fuzzer finds interesting go to a scratch directory, never into the repository; an input that
# crashes or hangs a target is kept as $FUZZ_BUILD/findings/<name>-crash-... and makes the script
# fail. The last lines of each run (executions, executions per second, coverage) are printed.
#
#   fuzz/run.sh 30                 # as CI runs it
#   nice -n 10 fuzz/run.sh 600     # the long run before a release
#   fuzz/run.sh 600 yaml_loader    # one target
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for corpus in "$root"/fuzz/corpus/*/; do names+=("$(basename "$corpus")"); done
fi
build=${FUZZ_BUILD:-build-asan}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

make -C "$root" fuzz FUZZ_BUILD="$build" >/dev/null

findings="$build/findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target: its report goes to $scratch/<name>.report, its status is the function's.
fuzz_one() {
  local name=$1 corpus="$root/fuzz/corpus/$1" target="$build/fuzz/fuzz_$1"
  mkdir -p "$scratch/$name"
  # The first directory receives new inputs; the seeds are only read.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1; then
    {
      echo "fuzz_$name found a fault:"
      tail -n 60 "$scratch/$name.log"
      ls -1 "$findings"/"$name"-* 2>/dev/null || true
    } >"$scratch/$name.report"
    return 1
  fi
  {
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
      "$scratch/$name.log" || tail -n 3 "$scratch/$name.log"
    grep -E '#[0-9]+.*DONE' "$scratch/$name.log" | tail -n 1 || true
  } >"$scratch/$name.report"
}

for name in "${names[@]}"; do
  if [ ! -d "$root/fuzz/corpus/$name" ] || [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
done

# As many targets at once as there are processors (FUZZ_JOBS), each for the whole time.
jobs=${FUZZ_JOBS:-$(nproc)}
status=0
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  echo "== fuzz_$name for $seconds s"
  fuzz_one "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for name in "${names[@]}"; do
  echo "== fuzz_$name"
  cat "$scratch/$name.report"
done
exit $status
