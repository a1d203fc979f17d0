#pragma once
// A player for tests of records: waits a while (now and then long enough for the hint search to
// draw), then taps the biggest group, some taps given inside a frame and some between frames,
// with a booster once; every command logged as the game logs them.
#include <cstdint>

#include "game_record.h"
#include "stage_level.h"

namespace proof::test {

struct PlayedGame {
  GameRecord record;
  int score = 0, stars = 0;
  bool won = false;
  bool ok = false;  // every command was taken and the level ended
};

// With `unevenFrames` the frames take steps of a window's frame loop (some longer, a few of 0
// while the game is paused).
PlayedGame playGreedy(const StageLevel& level, uint64_t seed, const rules::PreLevelBoosters& boosters,
                      const Digest& levelDigest, bool unevenFrames = false);

}  // namespace proof::test
