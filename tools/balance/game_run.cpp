#include "game_run.h"

#include <exception>

namespace balance {

GameResult playGame(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                    int movesOverride) {
  GameResult r;
  if (!session.open(file, stage, seed, movesOverride, &r.error)) {
    r.ok = false;
    return r;
  }
  const int moves = session.view().moveLeft;
  // The player's own choices follow the game's seed, apart from the board's generator.
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(model) + 1);
  try {
    while (session.waitForPlayer()) {
      BoardView v = session.view();
      auto tap = chooseTap(model, v, rng);
      if (!tap) {
        // Nothing to tap: the board recolours itself; let it.
        session.idle(30);
        if (session.end().stuck) break;
        continue;
      }
      r.taps.push_back(*tap);
      session.tap(tap->i, tap->j);
    }
  } catch (const std::exception& ex) {
    // Kept with the taps so far, so the failure can be replayed.
    r.end = session.end();
    r.end.stuck = true;
    r.end.stuckAt = std::string("threw: ") + ex.what();
    return r;
  }
  r.end = session.end();
  if (r.end.won) {
    r.movesUsed = moves - r.end.movesLeft;
    const int s = r.end.score;
    r.stars = s >= session.starScore(3) ? 3 : s >= session.starScore(2) ? 2 : s >= session.starScore(1) ? 1 : 0;
  }
  return r;
}

}  // namespace balance
