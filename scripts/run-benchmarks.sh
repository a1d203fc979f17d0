#!/usr/bin/env bash
# Runs every benchmark program of the release build. Benchmarks are measured here, never in tests.
set -euo pipefail
cd "$(dirname "$0")/.."
found=0
for b in $(find build/release/bench -maxdepth 3 -type f -executable -name 'bench_*' 2>/dev/null | sort); do
  found=1
  echo "== $b"
  "$b"
done
[ "$found" = 1 ] || echo "no benchmark programs built (build/release/bench)"
