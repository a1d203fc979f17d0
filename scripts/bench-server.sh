#!/usr/bin/env bash
# The leaderboard server's figures beside nginx serving a file of the same size, in one run:
# world top 100, a level's top list, a friends list, total posts (alone and while 16 clients
# loop every account endpoint, with health checks on the metrics listener throughout), memory
# at a million players, the request log; then what proving level scores costs (tc_proof_bench).
# Prints markdown table lines: | figure | measured | reference | ratio | goal | met? |
# (--header adds the table's header). Progress goes to stderr. About two minutes, half of it
# seeding the million players.
#   scripts/bench-server.sh [--header] [extra tc_server_speed_bench options, e.g. --players 20000]
set -euo pipefail
cd "$(dirname "$0")/.."
header=0
if [ "${1:-}" = "--header" ]; then
  header=1
  shift
fi
bench=build/release/bench/server/tc_server_speed_bench
if [ -d build/release ]; then
  cmake --build --preset release --target tc_server_speed_bench tc_proof_bench >&2
fi
if [ ! -x "$bench" ]; then
  echo "bench-server: $bench is not built (cmake --preset release first)" >&2
  exit 1
fi
command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ] ||
  echo "bench-server: nginx is not installed (scripts/install-deps.sh installs nginx-light): figures without the ratio" >&2
"$bench" --header "$header" "$@"
# Proving level scores: replays per level, proved posts beside unproved, health checks meanwhile.
exec build/release/bench/server/tc_proof_bench
