#pragma once
// One game of one level by one player model, and what came of it.
#include <cstdint>
#include <filesystem>
#include <functional>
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
  int boostersUsed[4] = {};  // in-level boosters fired, by BoosterKind
  int keptPlaying = 0;       // times "+5 moves" was bought after a loss
};

// Plays level file `file` (as level `stage`) with this seed to its end. `movesOverride` > 0 plays
// with that many moves instead of the file's (the tuner measures with room to spare).
GameResult playGame(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                    int movesOverride = 0);

// What a player brings to a game: the pre-level boosters chosen, the in-level boosters held
// (counts by BoosterKind), and on a loss whether to buy more moves (asked with the board as
// it stands; the answer spends what it costs). Held boosters are fired in the game's last
// `boosterMoves` moves where they help the targets most.
struct Kit {
  Begin begin;
  int held[4] = {};
  int boosterMoves = 3;
  int moreMoves = 5;
  std::function<bool(const BoardView&)> buyMoreMoves;
};
GameResult playWithKit(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                       const Kit& kit);

}  // namespace balance
