#pragma once
// Many games of each level by each player model, spread over worker processes (each with its
// own engine: the board's managers are one per process).
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "players.h"

namespace balance {

struct Job {
  int level = 0;
  Model model = Model::Careful;
  int movesOverride = 0;
};

// Every game of one job, kept whole so the tuner can ask "what if the level had N moves".
struct JobResult {
  Job job;
  std::string error;           // the level could not be played
  std::vector<int> won;        // 1 per won game, in seed order
  std::vector<int> movesUsed;  // moves spent until the targets were met (wins), else -1
  std::vector<int> movesLeft;  // on wins
  std::vector<int> stars;
  std::vector<int> scores;
  std::vector<int> recolours;
  std::vector<int> cascades;
  // Games that got stuck or threw: the level, model, seed and why, then the driver commands
  // that replay the bot's taps (`tumblecrate --headless --driver`).
  std::vector<std::string> failures;
  double gameSeconds = 0;
  double cpuSeconds = 0;
  nlohmann::json toJson() const;
  static JobResult fromJson(const nlohmann::json& j);
  double winRate() const;
};

struct MeasureOptions {
  std::filesystem::path levelsDir;
  int seeds = 200;
  uint64_t seedBase = 1;
  int workers = 1;
  std::vector<std::filesystem::path> resourceRoots;
  bool quiet = false;
};

std::filesystem::path levelFile(const std::filesystem::path& dir, int level);
// The process's one session (the board's managers are one per process), made on first use.
Session& processSession(const std::vector<std::filesystem::path>& resourceRoots);
// Makes the next processSession() start on a fresh engine (after a game that threw).
void dropProcessSession();
std::vector<JobResult> measure(const std::vector<Job>& jobs, const MeasureOptions& options);
// One job on this process, with one engine.
JobResult runJob(const Job& job, const MeasureOptions& options);

}  // namespace balance
