#!/usr/bin/env bash
# Runs the quick benchmark programs of the release build (`make bench`). Benchmarks are measured
# here, never in tests. The leaderboard load benchmark seeds a million players and drives wrk for
# minutes, so it runs only when asked: scripts/run-benchmarks.sh --server
set -euo pipefail
cd "$(dirname "$0")/.."
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then display=(xvfb-run -a); fi
found=0
for b in $(find build/release/bench -maxdepth 2 -type f -executable -name 'bench_*' 2>/dev/null | sort); do
  found=1
  echo "== $b"
  case "$b" in
    *bench_startup) "${display[@]}" "$b" ;;
    *) "$b" ;;
  esac
done
if [ "${1:-}" = "--server" ] && [ -x build/release/bench/server/tc_server_load_bench ]; then
  echo "== build/release/bench/server/tc_server_load_bench"
  build/release/bench/server/tc_server_load_bench
fi
[ "$found" = 1 ] || echo "no benchmark programs built (build/release/bench)"
