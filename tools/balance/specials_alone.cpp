/*
 * Plays seeded games by tapping randomly picked special pieces, and answers with a sentence at the
 * first win, or nothing when no game wins.
 */
#include "specials_alone.h"

#include <cstdio>
#include <random>
#include <vector>

#include "players.h"

namespace balance {

std::optional<std::string> winsWithSpecialsAlone(Session& session, const std::filesystem::path& file, int level,
                                                 int seeds) {
  for (int seed = 1; seed <= seeds; ++seed) {
    std::string error;
    // A level that fails to open is reported through the same return value as a win.
    if (!session.open(file, level, static_cast<uint64_t>(seed), 0, &error)) return "can not be played: " + error;
    std::mt19937_64 rng(static_cast<uint64_t>(seed) * 7919);
    int taps = 0;
    while (session.waitForPlayer()) {
      // Read afresh for each tap, since the last tap may have changed which cells hold specials.
      const BoardView v = session.view();
      std::vector<int> specials;
      for (int k = 0; k < static_cast<int>(v.cells.size()); ++k)
        if (isSpecial(v.cells[static_cast<size_t>(k)].kind)) specials.push_back(k);
      if (specials.empty()) break;
      const int k = specials[std::uniform_int_distribution<size_t>(0, specials.size() - 1)(rng)];
      // With 9 columns, cell 21 is row 2, column 3.
      session.tap(k / v.columns, k % v.columns);
      if (++taps > 200) break;
    }
    if (session.end().won)
      return "the level is won without a move by tapping the special pieces it starts with (seed " +
             std::to_string(seed) + ", " + std::to_string(taps) + " taps)";
  }
  return std::nullopt;
}

}  // namespace balance
