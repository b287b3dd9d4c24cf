#!/usr/bin/env bash
# Runs every fuzz target (or those named: text_decoder, yaml_loader, config_file, manifest_reader,
# json_pull_reader, packed_payload, block_index, record_format) for SECONDS seconds (default 60) on its seed corpus
# fuzz/corpus/<name>/, after
# building them with `make fuzz`. Inputs the fuzzer finds interesting go to a scratch directory,
# never into the repository; an input that crashes or hangs a target is kept as
# $FUZZ_BUILD/findings/<name>-crash-... and makes the script fail. The last lines of each run
# (executions, executions per second, coverage) are printed.
#
#   fuzz/run.sh 60                 # as CI runs it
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
build=${FUZZ_BUILD:-build-fuzz}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

make -C "$root" fuzz FUZZ_BUILD="$build" >/dev/null

findings="$build/findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for name in "${names[@]}"; do
  corpus="$root/fuzz/corpus/$name"
  target="$build/fuzz/fuzz_$name"
  if [ ! -d "$corpus" ] || [ ! -x "$target" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  mkdir -p "$scratch/$name"
  echo "== fuzz_$name for $seconds s"
  # The first directory receives new inputs; the seeds are only read.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1; then
    status=1
    echo "fuzz_$name found a fault:"
    tail -n 60 "$scratch/$name.log"
    ls -1 "$findings"/"$name"-* 2>/dev/null || true
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
      "$scratch/$name.log" || tail -n 3 "$scratch/$name.log"
    grep -E '#[0-9]+.*DONE' "$scratch/$name.log" | tail -n 1 || true
  fi
done
exit $status
