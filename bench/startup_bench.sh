#!/bin/bash
# Start-up: `kelomanager --help` against `tar --version`, each started RUNS times in a row; the
# best of five such rounds, as wall milliseconds per start and their ratio (target <= 2.00).
# Also lists the shared libraries the manager loads, which is most of what a start costs.
#
# Usage: bench/startup_bench.sh [build-dir] [runs]
source "$(dirname "$0")/common.sh"
bench_init startup_bench "${1:-build}"
RUNS=${2:-200}
bench_require_tools tar python3
bench_build kelomanager

per_start() {  # wall milliseconds per start of CMD..., best of five rounds of RUNS starts
    python3 - "$RUNS" "$@" <<'EOF'
import subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(5):
    start = time.perf_counter()
    for _ in range(runs):
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    per = (time.perf_counter() - start) * 1000 / runs
    best = per if best is None else min(best, per)
print(f"{best:.3f}")
EOF
}

ours=$(per_start "$MANAGER" --help)
tar_ms=$(per_start tar --version)
true_ms=$(per_start /bin/true)
ratio=$(bench_ratio "$ours" "$tar_ms")
ok=$(bench_verdict "$ratio" "<=" 2)
libs=$(ldd "$MANAGER" | grep -c "=>" || true)
echo "startup_bench: best of 5 rounds of $RUNS starts each; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| command               | ms per start |"
echo "|-----------------------|--------------|"
printf '| %-21s | %12s |\n' "kelomanager --help" "$ours" "tar --version" "$tar_ms" "/bin/true" "$true_ms"
echo
echo "ratio kelomanager --help / tar --version: $ratio (target <= 2.00: $ok); shared libraries loaded: $libs"
ldd "$MANAGER" | awk '/=>/ {print "    " $1}'
