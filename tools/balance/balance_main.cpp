// tumblecrate-balance: plays levels with four player models and reports how hard they are.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "campaign.h"
#include "campaign_report.h"
#include "designs.h"
#include "game_run.h"
#include "measure.h"
#include "report.h"
#include "tc/cli.h"
#include "tc/log.h"
#include "tune.h"
#include "variety.h"

using namespace balance;

namespace {

// Campaigns the report plays of each kind of player.
constexpr int kCampaignSeeds = 20;

// The campaign plays the levels measured, with the economy of the tunables beside them.
bool campaignOptions(const MeasureOptions& o, CampaignOptions& co) {
  co.levelsDir = o.levelsDir;
  co.resourceRoots = o.resourceRoots;
  std::string error;
  // The tunables are looked for in the levels folder itself, so --levels-dir changes the economy
  // along with the levels. On failure the reason is printed here and the caller only has to exit.
  if (co.economy.load(o.levelsDir / "tunables.json", &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

bool parseRange(const std::string& s, int& a, int& b) {
  // Without a dash both ends are the same level: 12 gives 12 to 12, and 1-20 gives 1 to 20. An
  // empty side, as in 5- or -5, makes stoi throw and the range is refused.
  auto dash = s.find('-');
  try {
    a = std::stoi(s.substr(0, dash));
    b = dash == std::string::npos ? a : std::stoi(s.substr(dash + 1));
  } catch (...) {
    return false;
  }
  // Levels count from 1 and the range may not run backwards, so 0-3 and 20-1 are refused.
  return a >= 1 && b >= a;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1, last = 100;
  std::vector<Model> models(std::begin(kModels), std::end(kModels));
  MeasureOptions o;
  // The default output folder lies beside the resource folder, not inside it.
  std::filesystem::path outDir = std::filesystem::path(TC_SOURCE_RESOURCE_DIR).parent_path() / "docs" / "levels";
  o.levelsDir = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
  o.resourceRoots = {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR};
  // sysconf gives -1 when it can not tell the number of cores; the lower bound turns that into one
  // worker.
  o.workers = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  // These record what was typed, since the defaults of some options depend on the command. A value
  // equal to the general default still counts as given and is not replaced.
  bool seedsGiven = false, modelsGiven = false, seedBaseGiven = false;

  tc::cli::Parser cli("tumblecrate-balance", "Plays levels with four player models and reports how hard they are.");
  cli.command("run", "play every level and print the win rates");
  cli.command("report",
              "play every level and write balance.csv, the plots, the report page and previews to --out;\n"
              "with every level, the campaign's tables and plots too");
  cli.command("tune", "set each level's moves and star scores from measured games (rewrites the level files)");
  cli.command("replay", "play --levels A with each model on --seed-base twice and compare the games");
  cli.command("campaign", "play the game through as a casual and a planning player over simulated days");
  cli.command("soak",
              "play every level over many seeds (default: careful and random, 50 seeds: 10,000\n"
              "games) and fail on any board stuck for 60 game seconds or any exception, printing\n"
              "the seed and the driver commands that replay it");
  cli.option("levels", "A-B", "the levels to play (default 1-100)", [&](const std::string& v) -> std::string {
    // An option's handler answers with an empty string when it takes the value, else with the
    // complaint.
    return parseRange(v, first, last) ? "" : "needs a level or a range of levels, such as 12 or 1-20";
  });
  cli.option("seeds", "N", "games per level and model (default 200; report and tune: 400; soak: 50)",
             [&](const std::string& v) {
               seedsGiven = true;
               return tc::cli::wholeNumber(o.seeds, 1, 1000000)(v);
             });
  cli.option("seed-base", "S", "the first seed (default 1; tune: its own seeds)", [&](const std::string& v) {
    seedBaseGiven = true;
    return tc::cli::wholeNumber(o.seedBase, 0, std::numeric_limits<uint64_t>::max())(v);
  });
  cli.option(
      "models", "a,b", "the player models, of careful, planner, casual and random (default all; soak: careful,random)",
      [&](const std::string& list) -> std::string {
        modelsGiven = true;
        // The list replaces the default models instead of adding to them, and giving the option
        // again starts over.
        models.clear();
        size_t start = 0;
        // The bound includes the list's size, so the empty name after a trailing comma is looked
        // up as well instead of being dropped silently. For careful,random the first comma is at
        // 7, the second name starts at 8, and finding no further comma ends the loop.
        while (start <= list.size()) {
          size_t comma = list.find(',', start);
          auto m = modelOfName(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
          if (!m) return "takes models of careful, planner, casual and random, joined by commas";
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
  // A value here is an exit code and ends the program. The command's own defaults must wait until
  // after this, when it is known which options were given.
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  const std::string command = cli.chosenCommand();
  // The report plays as many games as the tuner, so a level the tuner set at its floor stays
  // well clear of the report's 30 % for the luck of the draw alone.
  if (command == "report" && !seedsGiven) o.seeds = kTuneSeeds;
  if (command == "soak") {
    if (!seedsGiven) o.seeds = 50;
    if (!modelsGiven) models = {Model::Careful, Model::Random};
  }
  // One job for each pair of level and model: levels 1-100 with two models make 200 jobs.
  std::vector<Job> jobs;
  for (int level = first; level <= last; ++level)
    for (Model m : models) jobs.push_back({level, m, 0});
  if (command == "replay") {
    // Only the first level of the range is replayed. Both games of a model run in the same
    // session, so anything the first left behind that changes the second shows up as a difference.
    Session session(o.resourceRoots);
    bool same = true;
    for (Model m : models) {
      GameResult a = playGame(session, levelFile(o.levelsDir, first), first, m, o.seedBase);
      GameResult b = playGame(session, levelFile(o.levelsDir, first), first, m, o.seedBase);
      // A game that did not run properly counts as a difference, even if both failed alike.
      bool equal =
          a.ok && b.ok && a.taps.size() == b.taps.size() && a.end.score == b.end.score && a.end.won == b.end.won;
      // Testing equal before the index keeps the loop away from lists of different lengths and
      // stops it at the first tap that differs.
      for (size_t k = 0; equal && k < a.taps.size(); ++k)
        equal = a.taps[k].i == b.taps[k].i && a.taps[k].j == b.taps[k].j;
      std::printf("level %d %s seed %llu: %s in %zu taps, score %d, %s\n", first, modelName(m).c_str(),
                  static_cast<unsigned long long>(o.seedBase), a.end.won ? "won" : "lost", a.taps.size(), a.end.score,
                  equal ? "replayed the same" : "REPLAY DIFFERS");
      // One difference is enough to fail the command, but the remaining models are still played
      // and printed.
      same = same && equal;
    }
    return same ? 0 : 1;
  }
  if (command == "campaign") {
    CampaignOptions co;
    if (!campaignOptions(o, co)) return 1;
    // Only the end of the range matters to a campaign; the tables below start at level 1 whatever
    // the range's start.
    co.lastLevel = last;
    auto t0 = std::chrono::steady_clock::now();
    // Without --seeds there are 10 campaigns for each player, not the number of games meant for
    // single levels.
    auto runs = playCampaigns({casualPlayer(), planningPlayer()}, seedsGiven ? o.seeds : 10, o.seedBase, co, o.workers);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const CampaignRun& r : runs) {
      // Days count from 1 while the list counts from 0. A run that ended sooner shows -1: with 12
      // days recorded, day 30 prints -1.
      auto at = [&](int day) {
        return day <= static_cast<int>(r.days.size()) ? r.days[static_cast<size_t>(day - 1)].levelsWon : -1;
      };
      int attempts = 0;
      for (int a : r.attempts) attempts += a;
      std::printf(
          "%-8s seed %3llu: levels after 1/3/7/30 days %d/%d/%d/%d, level %d in %.1f h (day %d), %d attempts, "
          "coins %d won %d daily %d wheel %d spent, %d boosters bought %d used, %d +5 moves, %d refills %s\n",
          r.profile.c_str(), static_cast<unsigned long long>(r.seed), at(1), at(3), at(7), at(30), last, r.hoursToLast,
          r.daysToLast, attempts, r.coinsFromWins, r.coinsFromDaily, r.coinsFromWheel, r.coinsSpent, r.boostersBought,
          r.boostersUsed, r.movesBought, r.livesRefilled, r.error.c_str());
    }
    // Per level, pooled over the seeds: attempts per win of each kind of player.
    for (const char* name : {"casual", "planning"}) {
      std::printf("%s, wins per attempt by level:", name);
      for (int level = 1; level <= last; ++level) {
        // Wins and attempts are summed over the seeds before dividing, so a seed with many
        // attempts weighs more. The figure is a percentage: 3 wins in 4 attempts print 75, and a
        // level nobody tried prints 0. Both lists need an entry for each level up to the last.
        int a = 0, w = 0;
        for (const CampaignRun& r : runs)
          if (r.profile == name)
            a += r.attempts[static_cast<size_t>(level - 1)], w += r.wins[static_cast<size_t>(level - 1)];
        // Levels 1, 11, 21 and so on start a new row.
        std::printf("%s%d:%.0f", level % 10 == 1 ? "\n " : " ", level, a ? 100.0 * w / a : 0);
      }
      std::printf("\n");
    }
    std::printf("%zu campaigns in %.0f s wall\n", runs.size(), wall);
    return 0;
  }
  if (command == "tune") {
    // The tuner plays seeds of its own, so the report's games are a check it has not seen.
    if (!seedBaseGiven) o.seedBase = kTuneSeedBase;
    if (!seedsGiven) o.seeds = kTuneSeeds;
    auto rows = tune(first, last, o);
    std::filesystem::create_directories(outDir);
    writeTuneLog(outDir / "tuning.csv", rows);
    // The rates are fractions, so they are scaled to percentages here.
    for (const TuneRow& r : rows)
      std::printf(
          "level %3d moves %2d -> %2d  goal %.0f %%: careful %.0f %% planner %.0f %%, casual %.0f %% random %.0f %%  "
          "stars %d/%d/%d %s\n",
          r.level, r.movesBefore, r.movesAfter, 100 * r.goal, 100 * r.careful, 100 * r.planner, 100 * r.casual,
          100 * r.random, r.starsAfter[0], r.starsAfter[1], r.starsAfter[2], r.note.c_str());
    return 0;
  }
  if (command == "soak") {
    auto t0 = std::chrono::steady_clock::now();
    o.quiet = true;
    auto results = measure(jobs, o);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t games = 0, failed = 0, errors = 0;
    for (auto& r : results) {
      // Failed games are kept apart from the finished ones, so the total needs both lists.
      games += r.won.size() + r.failures.size();
      failed += r.failures.size();
      if (!r.error.empty()) {
        // This counts pairs of level and model that came back with an error, not games.
        ++errors;
        std::printf("level %d %s: %s\n", r.job.level, modelName(r.job.model).c_str(), r.error.c_str());
      }
      // No newline is added, so the failure's text has to bring its own.
      for (const std::string& f : r.failures) std::printf("FAILED: %s", f.c_str());
    }
    // A worker that crashed leaves its jobs out of the results.
    for (const Job& j : jobs) {
      // Each job is looked for among the results by its level and model, the pair that identifies
      // it.
      bool found = false;
      for (auto& r : results) found = found || (r.job.level == j.level && r.job.model == j.model);
      if (found) continue;
      // A lost job adds one failure however many games it held. The range printed below includes
      // both ends: 50 seeds from 1 are seeds 1-50.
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
    // Either kind of trouble gives a failing exit code, so a script can rely on it.
    return failed == 0 && errors == 0 ? 0 : 1;
  }
  if (command == "run" || command == "report") {
    auto t0 = std::chrono::steady_clock::now();
    auto results = measure(jobs, o);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // CPU time is summed over the results, so with several workers it can exceed the wall time.
    double cpu = 0;
    for (auto& r : results) {
      cpu += r.cpuSeconds;
      std::printf("level %3d %-8s win %5.1f %%  cpu %.2f s  %s\n", r.job.level, modelName(r.job.model).c_str(),
                  100 * r.winRate(), r.cpuSeconds, r.error.c_str());
    }
    double gameSeconds = 0;
    for (auto& r : results) gameSeconds += r.gameSeconds;
    // For example, 400 level runs in 800 CPU seconds give 0.50 a second, printed also as its
    // inverse, 2.0 s each. With no CPU time measured, both are printed as 0.
    const double perCpu = cpu > 0 ? static_cast<double>(results.size()) / cpu : 0;
    std::printf(
        "%zu level runs x %d seeds in %.1f s wall, %.1f s CPU: %.2f level runs per CPU second "
        "(%.1f s each on one core); the board ran %.0f game seconds per CPU second\n",
        results.size(), o.seeds, wall, cpu, perCpu, perCpu > 0 ? 1 / perCpu : 0, cpu > 0 ? gameSeconds / cpu : 0);
    if (command == "run") return 0;
    ReportInput in;
    // The results are moved, not copied, so everything that reads them directly has to come before
    // this line.
    in.results = std::move(results);
    in.seeds = o.seeds;
    in.levelsDir = o.levelsDir;
    // This is the file the tune command writes when it is given the same --out.
    in.tuneLog = outDir / "tuning.csv";
    // The variety and the intents cover the designed levels whatever --levels says.
    in.variety = "levels " + std::to_string(leveltool::kFirstDesigned) + "-" +
                 std::to_string(leveltool::kLastDesigned) + ", " +
                 leveltool::varietyOf(o.levelsDir, leveltool::kFirstDesigned, leveltool::kLastDesigned).summary();
    for (int level = leveltool::kFirstDesigned; level <= leveltool::kLastDesigned; ++level)
      in.intents[level] = leveltool::designIntent(level);
    // This creates the output folder too, as the parent of the previews, so it must come before
    // the writers.
    std::filesystem::create_directories(outDir / "previews");
    bool ok = true;
    // The whole game over simulated days, when the report covers every level.
    if (first == 1 && last == 100) {
      CampaignOptions co;
      if (!campaignOptions(o, co)) return 1;
      const std::vector<Profile> profiles = {casualPlayer(), planningPlayer()};
      auto c0 = std::chrono::steady_clock::now();
      // The count and the first seed are fixed here, so --seeds and --seed-base change the level
      // games but not the report's campaigns.
      auto runs = playCampaigns(profiles, kCampaignSeeds, 1, co, o.workers);
      CampaignSummary summary = writeCampaignReport(outDir, runs, profiles, co, ok);
      // The section has to be in place before the report page is written from the same input
      // below.
      in.campaign = summary.section;
      std::printf(
          "%zu campaigns in %.0f s wall: the casual player's worst level %d at %.0f %% a try, the planning "
          "player's median %.1f h to level 100\n",
          runs.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count(),
          summary.casualWorstLevel, 100 * summary.casualWorstRate, summary.planningHours);
    }
    // The earlier ok stands last on purpose: placed first, a failed campaign report would keep the
    // CSV, plots, page and previews from being written. Among the writers themselves, the first
    // failure skips those after it.
    ok = writeBalanceCsv(outDir / "balance.csv", in) && writePlots(outDir, in) &&
         writeReportPage(outDir / "README.md", in) &&
         writePreviews(outDir / "previews", o.levelsDir, first, last, o.resourceRoots) && ok;
    std::printf("%s %s\n", ok ? "wrote" : "could not write all of", outDir.c_str());
    return ok ? 0 : 1;
  }
  // Reached only by a command that none of the branches above handles.
  return tc::cli::kExitFailure;
}
