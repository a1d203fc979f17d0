#!/usr/bin/env bash
# Plays every recorded game in tests/replays/ and writes its record anew, for when the game is
# meant to play differently. Review `git diff tests/replays` before committing.
#   scripts/update-replays.sh [SCRIPT.jsonl...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target tumblecrate tumblecrate-replay
if [ $# -eq 0 ]; then set -- tests/replays/*.jsonl; fi
build/release/tests/replays/tumblecrate-replay --game build/release/game/app/tumblecrate \
  --source . --build build/release --update "$@"
