#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz preset for SECONDS each (default 300), all at once,
# from its seed corpus in fuzz/corpus/. Prints executions and coverage per target; a crash is
# kept in build/fuzz/crashes/<target>/ and fails the run (add it to the corpus once mended).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-300}
BIN=build/fuzz/fuzz
OUT=build/fuzz/runs
rm -rf "$OUT"
mkdir -p "$OUT" build/fuzz/crashes
targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done

for t in "${targets[@]}"; do
  mkdir -p "$OUT/$t/corpus" "build/fuzz/crashes/$t"
  # The seeds stay as they are in the repository; what the run finds goes to its own folder.
  "$BIN/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$t/" \
    "$OUT/$t/corpus" "fuzz/corpus/$t" >"$OUT/$t/log" 2>&1 &
  echo "$!" >"$OUT/$t/pid"
done

failed=0
for t in "${targets[@]}"; do
  if wait "$(cat "$OUT/$t/pid")"; then status=ok; else status=CRASH; failed=1; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/$t/log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$OUT/$t/log" | tail -1 | grep -o '[0-9]*' || echo "?")
  printf '%-20s %-6s executions %-10s coverage %s\n' "$t" "$status" "$execs" "$cov"
  if [ "$status" = CRASH ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$OUT/$t/log" | head -5 || true
  fi
done
exit "$failed"
