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
  double goal = 0;                                          // win rate aimed at, the careful and the planner together
  double careful = 0, planner = 0, casual = 0, random = 0;  // win rates predicted at movesAfter
  std::string note;
};

// The win rate aimed at on each level by the two thinking players together (their mean): the
// casual player wins nearly every early level, then a saw-tooth that climbs (a hard level, then
// easier ones).
double goalOf(int level);
// The curve under it, without the saw-tooth.
double curveOf(int level);

// Floors every level past the first ten keeps, whatever the curve asks: both thinking players
// win at least this often (the report's 30 % with room for the luck of 200 games); the casual player at least
// kCasualFloor with no booster and kCasualBoostedFloor with the five more moves it buys after two losses; the random
// tapper at most the ceiling.
constexpr double kThinkingFloor = 0.40, kCasualFloor = 0.05, kCasualBoostedFloor = 0.12, kRandomCeiling = 0.7;

// The tuner's first seed: apart from the report's (1 on), so the report checks the tuning on
// games the tuner never played.
constexpr uint64_t kTuneSeedBase = 100001;
// ... and twice the report's seeds, so the moves it sets are surer than the check they meet.
constexpr int kTuneSeeds = 400;

// Plays levels first..last with room to spare, picks the moves that meet the curve, plays again
// with them to set the star scores, and rewrites the level files. Returns one row per level.
std::vector<TuneRow> tune(int first, int last, const MeasureOptions& options);

bool writeTuneLog(const std::filesystem::path& file, const std::vector<TuneRow>& rows);

}  // namespace balance
