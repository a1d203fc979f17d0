#pragma once
// Sets each level's moves and star scores from measured games.
#include <filesystem>
#include <string>
#include <vector>

#include "measure.h"

namespace balance {

struct TuneRow {
  int level = 0;
  int movesBefore = 0, movesAfter = 0;
  int starsBefore[3] = {}, starsAfter[3] = {};
  double carefulGoal = 0;                      // careful win rate aimed at
  double careful = 0, casual = 0, random = 0;  // win rates predicted at movesAfter
  std::string note;
};

// The careful player's win rate aimed at on each level: the casual player wins nearly every
// early level, then a saw-tooth that climbs (a hard level, then easier ones).
double carefulGoal(int level);

// Plays levels first..last with room to spare, picks the moves that meet the curve, plays again
// with them to set the star scores, and rewrites the level files. Returns one row per level.
std::vector<TuneRow> tune(int first, int last, const MeasureOptions& options);

bool writeTuneLog(const std::filesystem::path& file, const std::vector<TuneRow>& rows);

}  // namespace balance
