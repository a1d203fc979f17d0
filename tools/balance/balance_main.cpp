// tumblecrate-balance: plays levels with three player models and reports how hard they are.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game_run.h"
#include "measure.h"
#include "report.h"
#include "tc/cli.h"
#include "tc/log.h"
#include "tune.h"

using namespace balance;

namespace {

bool parseRange(const std::string& s, int& a, int& b) {
  auto dash = s.find('-');
  try {
    a = std::stoi(s.substr(0, dash));
    b = dash == std::string::npos ? a : std::stoi(s.substr(dash + 1));
  } catch (...) {
    return false;
  }
  return a >= 1 && b >= a;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1, last = 100;
  std::vector<Model> models(std::begin(kModels), std::end(kModels));
  MeasureOptions o;
  std::filesystem::path outDir = std::filesystem::path(TC_SOURCE_RESOURCE_DIR).parent_path() / "docs" / "levels";
  o.levelsDir = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
  o.resourceRoots = {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR};
  o.workers = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  bool seedsGiven = false, modelsGiven = false;

  tc::cli::Parser cli("tumblecrate-balance", "Plays levels with three player models and reports how hard they are.");
  cli.command("run", "play every level and print the win rates");
  cli.command("report", "play every level and write balance.csv, the plots, the report page and previews to --out");
  cli.command("tune", "set each level's moves and star scores from measured games (rewrites the level files)");
  cli.command("replay", "play --levels A with each model on --seed-base twice and compare the games");
  cli.command("soak",
              "play every level over many seeds (default: careful and random, 50 seeds: 10,000\n"
              "games) and fail on any board stuck for 60 game seconds or any exception, printing\n"
              "the seed and the driver commands that replay it");
  cli.option("levels", "A-B", "the levels to play (default 1-100)", [&](const std::string& v) -> std::string {
    return parseRange(v, first, last) ? "" : "needs a level or a range of levels, such as 12 or 1-20";
  });
  cli.option("seeds", "N", "games per level and model (default 200; soak: 50)", [&](const std::string& v) {
    seedsGiven = true;
    return tc::cli::wholeNumber(o.seeds, 1, 1000000)(v);
  });
  cli.option("seed-base", "S", "the first seed (default 1)",
             tc::cli::wholeNumber(o.seedBase, 0, std::numeric_limits<uint64_t>::max()));
  cli.option("models", "a,b", "the player models, of careful, casual and random (default all; soak: careful,random)",
             [&](const std::string& list) -> std::string {
               modelsGiven = true;
               models.clear();
               size_t start = 0;
               while (start <= list.size()) {
                 size_t comma = list.find(',', start);
                 auto m =
                     modelOfName(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                 if (!m) return "takes models of careful, casual and random, joined by commas";
                 models.push_back(*m);
                 if (comma == std::string::npos) break;
                 start = comma + 1;
               }
               return "";
             });
  cli.option("jobs", "N", "worker processes (default: one per core)", tc::cli::wholeNumber(o.workers, 1, 1024));
  cli.option("levels-dir", "DIR", "where the level files are (default the source tree's resources/Levels)",
             [&](const std::string& v) -> std::string {
               if (v.empty()) return "needs a folder";
               o.levelsDir = v;
               return "";
             });
  cli.option("out", "DIR", "where report and tune write (default docs/levels)",
             [&](const std::string& v) -> std::string {
               if (v.empty()) return "needs a folder";
               outDir = v;
               return "";
             });
  tc::LogLevel logLevel = tc::LogLevel::Warning;
  tc::addLogOptions(cli, logLevel);
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  const std::string command = cli.chosenCommand();
  if (command == "soak") {
    if (!seedsGiven) o.seeds = 50;
    if (!modelsGiven) models = {Model::Careful, Model::Random};
  }
  std::vector<Job> jobs;
  for (int level = first; level <= last; ++level)
    for (Model m : models) jobs.push_back({level, m, 0});
  if (command == "replay") {
    Session session(o.resourceRoots);
    bool same = true;
    for (Model m : models) {
      GameResult a = playGame(session, levelFile(o.levelsDir, first), first, m, o.seedBase);
      GameResult b = playGame(session, levelFile(o.levelsDir, first), first, m, o.seedBase);
      bool equal =
          a.ok && b.ok && a.taps.size() == b.taps.size() && a.end.score == b.end.score && a.end.won == b.end.won;
      for (size_t k = 0; equal && k < a.taps.size(); ++k)
        equal = a.taps[k].i == b.taps[k].i && a.taps[k].j == b.taps[k].j;
      std::printf("level %d %s seed %llu: %s in %zu taps, score %d, %s\n", first, modelName(m).c_str(),
                  static_cast<unsigned long long>(o.seedBase), a.end.won ? "won" : "lost", a.taps.size(), a.end.score,
                  equal ? "replayed the same" : "REPLAY DIFFERS");
      same = same && equal;
    }
    return same ? 0 : 1;
  }
  if (command == "tune") {
    auto rows = tune(first, last, o);
    std::filesystem::create_directories(outDir);
    writeTuneLog(outDir / "tuning.csv", rows);
    for (const TuneRow& r : rows)
      std::printf(
          "level %3d moves %2d -> %2d  careful %.0f %% (goal %.0f %%) casual %.0f %% random %.0f %%  stars %d/%d/%d "
          "%s\n",
          r.level, r.movesBefore, r.movesAfter, 100 * r.careful, 100 * r.carefulGoal, 100 * r.casual, 100 * r.random,
          r.starsAfter[0], r.starsAfter[1], r.starsAfter[2], r.note.c_str());
    return 0;
  }
  if (command == "soak") {
    auto t0 = std::chrono::steady_clock::now();
    o.quiet = true;
    auto results = measure(jobs, o);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t games = 0, failed = 0, errors = 0;
    for (auto& r : results) {
      games += r.won.size() + r.failures.size();
      failed += r.failures.size();
      if (!r.error.empty()) {
        ++errors;
        std::printf("level %d %s: %s\n", r.job.level, modelName(r.job.model).c_str(), r.error.c_str());
      }
      for (const std::string& f : r.failures) std::printf("FAILED: %s", f.c_str());
    }
    // A worker that crashed leaves its jobs out of the results.
    for (const Job& j : jobs) {
      bool found = false;
      for (auto& r : results) found = found || (r.job.level == j.level && r.job.model == j.model);
      if (found) continue;
      ++failed;
      std::printf(
          "FAILED: level %d %s: its worker died (a crash) within seeds %llu-%llu; `tumblecrate-balance soak "
          "--jobs 1 --levels %d --models %s` finds the game\n",
          j.level, modelName(j.model).c_str(), static_cast<unsigned long long>(o.seedBase),
          static_cast<unsigned long long>(o.seedBase) + static_cast<unsigned long long>(o.seeds) - 1, j.level,
          modelName(j.model).c_str());
    }
    std::printf(
        "soak: %zu games (levels %d-%d, %zu models, %d seeds from %llu) in %.0f s wall: %zu stuck or "
        "crashed, %zu levels not playable\n",
        games, first, last, models.size(), o.seeds, static_cast<unsigned long long>(o.seedBase), wall, failed, errors);
    return failed == 0 && errors == 0 ? 0 : 1;
  }
  if (command == "run" || command == "report") {
    auto t0 = std::chrono::steady_clock::now();
    auto results = measure(jobs, o);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double cpu = 0;
    for (auto& r : results) {
      cpu += r.cpuSeconds;
      std::printf("level %3d %-8s win %5.1f %%  cpu %.2f s  %s\n", r.job.level, modelName(r.job.model).c_str(),
                  100 * r.winRate(), r.cpuSeconds, r.error.c_str());
    }
    double gameSeconds = 0;
    for (auto& r : results) gameSeconds += r.gameSeconds;
    const double perCpu = cpu > 0 ? static_cast<double>(results.size()) / cpu : 0;
    std::printf(
        "%zu level runs x %d seeds in %.1f s wall, %.1f s CPU: %.2f level runs per CPU second "
        "(%.1f s each on one core); the board ran %.0f game seconds per CPU second\n",
        results.size(), o.seeds, wall, cpu, perCpu, perCpu > 0 ? 1 / perCpu : 0, cpu > 0 ? gameSeconds / cpu : 0);
    if (command == "run") return 0;
    ReportInput in;
    in.results = std::move(results);
    in.seeds = o.seeds;
    in.wallSeconds = wall;
    in.workers = o.workers;
    in.speedLevelRunsPerCpuSecond = perCpu;
    in.gameSecondsPerCpuSecond = cpu > 0 ? gameSeconds / cpu : 0;
    in.levelsDir = o.levelsDir;
    in.tuneLog = outDir / "tuning.csv";
    std::filesystem::create_directories(outDir / "previews");
    bool ok = writeBalanceCsv(outDir / "balance.csv", in) && writePlots(outDir, in) &&
              writeReportPage(outDir / "README.md", in) &&
              writePreviews(outDir / "previews", o.levelsDir, first, last, o.resourceRoots);
    std::printf("%s %s\n", ok ? "wrote" : "could not write all of", outDir.c_str());
    return ok ? 0 : 1;
  }
  return tc::cli::kExitFailure;
}
