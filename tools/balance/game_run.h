#pragma once
// One game of one level by one player model, and what came of it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board_adapter.h"
#include "players.h"

namespace balance {

struct GameResult {
  bool ok = true;  // false: the level could not be opened (error says why)
  std::string error;
  GameEnd end;
  int movesUsed = 0;  // moves spent until the targets were met (wins only)
  int stars = 0;
  std::vector<Tap> taps;
};

// Plays level file `file` (as level `stage`) with this seed to its end. `movesOverride` > 0 plays
// with that many moves instead of the file's (the tuner measures with room to spare).
GameResult playGame(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                    int movesOverride = 0);

}  // namespace balance
