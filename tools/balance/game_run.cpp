/*
 * Plays one level to its end, with a player model choosing the taps, and returns what came of it.
 * Both public calls go through play(), which waits for the board, looks at a fresh view of it,
 * then fires a booster if the kit allows one or taps. After a loss the kit may buy moves and the
 * same game goes on.
 */
#include "game_run.h"

#include <exception>

namespace balance {

namespace {

GameResult play(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                int movesOverride, const Kit* kit) {
  GameResult r;
  if (!session.open(file, stage, seed, movesOverride, &r.error, kit ? kit->begin : Begin{})) {
    r.ok = false;
    return r;
  }
  const int moves = session.view().moveLeft;
  int held[4] = {};
  if (kit)
    for (int k = 0; k < 4; ++k) held[k] = kit->held[k];
  // The player's own choices follow the game's seed, apart from the board's generator.
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(model) + 1);
  int granted = 0;  // moves bought after losses
  try {
    for (;;) {
      while (session.waitForPlayer()) {
        BoardView v = session.view();
        if (kit && v.moveLeft <= kit->boosterMoves)
          if (auto use = chooseBooster(v, held)) {
            if (session.useBooster(use->kind, use->at.i, use->at.j)) {
              --held[static_cast<int>(use->kind)];
              ++r.boostersUsed[static_cast<int>(use->kind)];
            } else {
              // Without the zero, chooseBooster could pick the same refused kind on every pass and
              // the loop would not end.
              held[static_cast<int>(use->kind)] = 0;  // the board would not take it: not tried again
            }
            continue;
          }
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
      const GameEnd& e = session.end();
      // Only a plain loss with a buyer in the kit gets past this line; a win or a stuck board ends
      // the game.
      if (!kit || !kit->buyMoreMoves || !e.ended || e.won || e.stuck) break;
      if (!kit->buyMoreMoves(session.view()) || !session.keepPlaying(kit->moreMoves)) break;
      ++r.keptPlaying;
      granted += kit->moreMoves;
    }
  } catch (const std::exception& ex) {
    // Kept with the taps so far, so the failure can be replayed.
    r.end = session.end();
    // ok stays true here: the level did open. runJob looks for the "threw" prefix to decide
    // whether the session must be replaced.
    r.end.stuck = true;
    r.end.stuckAt = std::string("threw: ") + ex.what();
    return r;
  }
  r.end = session.end();
  if (r.end.won) {
    // Bought moves count as part of the budget: 20 moves at the start, 5 bought and 2 left gives
    // 23 used.
    r.movesUsed = moves + granted - r.end.movesLeft;
    const int s = r.end.score;
    r.stars = s >= session.starScore(3) ? 3 : s >= session.starScore(2) ? 2 : s >= session.starScore(1) ? 1 : 0;
  }
  return r;
}

}  // namespace

GameResult playGame(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                    int movesOverride) {
  return play(session, file, stage, model, seed, movesOverride, nullptr);
}

GameResult playWithKit(Session& session, const std::filesystem::path& file, int stage, Model model, uint64_t seed,
                       const Kit& kit) {
  return play(session, file, stage, model, seed, 0, &kit);
}

}  // namespace balance
