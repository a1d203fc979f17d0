#!/usr/bin/env bash
# Shows whether two builds play the same games: the balancing bot's games (every level, each
# player model, 3 seeds, printed by balance_parity without CPU times) and 150 driver sessions of
# a seeded bot (driver_sessions.py, every answer), diffed. Not a test: minutes, not seconds.
#   tests/rules/compare_builds.sh BUILD_BEFORE BUILD_AFTER   (release build folders)
# A build from before balance_parity existed can have it built from this file's copy: it uses
# only the balancing tool's own interface.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_BEFORE BUILD_AFTER" >&2; exit 2; }
before=$1 after=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for side in before after; do
  b=$before
  [ $side = after ] && b=$after
  mkdir -p "$out/$side/drv"
  seq 1 150 | xargs -P 6 -n 25 python3 "$here/driver_sessions.py" "$b/game/app/tumblecrate" "$out/$side/drv"
  for first in 1 18 35 52 69 86; do
    "$b/tests/rules/balance_parity" "$first" $((first + 16 < 100 ? first + 16 : 100)) 3 >"$out/$side/bal_$first.jsonl" &
  done
  wait
  cat "$out/$side"/bal_*.jsonl | sort >"$out/$side/balance.jsonl"
done
status=0
if diff -q "$out/before/balance.jsonl" "$out/after/balance.jsonl" >/dev/null; then
  echo "balance: the same $(wc -l <"$out/after/balance.jsonl") lines (levels x models, 3 seeds each)"
else
  echo "balance: differs"; diff "$out/before/balance.jsonl" "$out/after/balance.jsonl" | head -20; status=1
fi
differ=0
for f in "$out/before/drv"/*.log; do
  cmp -s "$f" "$out/after/drv/$(basename "$f")" || { echo "driver: $(basename "$f") differs"; differ=$((differ + 1)); }
done
echo "driver sessions: $(ls "$out/after/drv" | wc -l) compared, $differ differ"
[ $differ -eq 0 ] || status=1
exit $status
