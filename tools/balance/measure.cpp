/*
 * Plays each job's level over a run of consecutive seeds and collects the outcomes for statistics.
 * measure() spreads the jobs over workers, where runJob() plays them one by one on the process's
 * shared session. Results travel back as JSON and are rebuilt in the caller. A game that threw
 * costs the process its session, and the next game gets a new one.
 */
#include "measure.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "game_run.h"
#include "workers.h"

namespace balance {

namespace {
// CPU time of the whole process, so time spent sleeping or waiting is not counted. Only the
// difference of two readings is used.
double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

nlohmann::json JobResult::toJson() const {
  return {{"level", job.level},
          {"model", modelName(job.model)},
          {"movesOverride", job.movesOverride},
          {"error", error},
          {"won", won},
          {"movesUsed", movesUsed},
          {"movesLeft", movesLeft},
          {"stars", stars},
          {"scores", scores},
          {"recolours", recolours},
          {"cascades", cascades},
          {"gameSeconds", gameSeconds},
          {"cpuSeconds", cpuSeconds},
          {"failures", failures}};
}

// Must read the same keys that toJson() writes. A missing key throws, except "failures", which
// becomes empty; an unknown model name falls back to Careful.
JobResult JobResult::fromJson(const nlohmann::json& j) {
  JobResult r;
  r.job.level = j.at("level");
  r.job.model = modelOfName(j.at("model")).value_or(Model::Careful);
  r.job.movesOverride = j.at("movesOverride");
  r.error = j.at("error");
  r.won = j.at("won").get<std::vector<int>>();
  r.movesUsed = j.at("movesUsed").get<std::vector<int>>();
  r.movesLeft = j.at("movesLeft").get<std::vector<int>>();
  r.stars = j.at("stars").get<std::vector<int>>();
  r.scores = j.at("scores").get<std::vector<int>>();
  r.recolours = j.at("recolours").get<std::vector<int>>();
  r.cascades = j.at("cascades").get<std::vector<int>>();
  r.failures = j.value("failures", std::vector<std::string>{});
  r.gameSeconds = j.at("gameSeconds");
  r.cpuSeconds = j.at("cpuSeconds");
  return r;
}

// Stuck games are not in `won`, so they do not lower the rate: 200 seeds with 2 stuck and 99 won
// gives 99/198 = 0.5. No finished games gives 0.
double JobResult::winRate() const {
  if (won.empty()) return 0;
  int w = 0;
  for (int x : won) w += x;
  return static_cast<double>(w) / static_cast<double>(won.size());
}

namespace {
// One JSON command per line. A settle goes before each tap so that it lands on a board at rest, as
// it did when the bot chose it.
std::string driverScript(int level, uint64_t seed, const std::vector<Tap>& taps) {
  std::string out =
      "{\"cmd\":\"load\",\"level\":" + std::to_string(level) + ",\"seed\":" + std::to_string(seed) + "}\n";
  for (const Tap& t : taps)
    out +=
        "{\"cmd\":\"settle\"}\n{\"cmd\":\"tap\",\"i\":" + std::to_string(t.i) + ",\"j\":" + std::to_string(t.j) + "}\n";
  return out + "{\"cmd\":\"settle\"}\n{\"cmd\":\"state\"}\n";
}
}  // namespace

std::filesystem::path levelFile(const std::filesystem::path& dir, int level) {
  return dir / (std::to_string(level) + ".json");
}

namespace {
Session* theSession = nullptr;
}  // namespace

Session& processSession(const std::vector<std::filesystem::path>& resourceRoots) {
  // The roots count only on the call that creates the session; later calls get the existing one
  // whatever they pass.
  if (!theSession) theSession = new Session(resourceRoots);
  return *theSession;
}

// References handed out by processSession() dangle after this, so callers must fetch the session
// again, as runJob() does.
void dropProcessSession() {
  delete theSession;
  theSession = nullptr;
}

JobResult runJob(const Job& job, const MeasureOptions& o) {
  Session* session = &processSession(o.resourceRoots);
  JobResult r;
  r.job = job;
  const double cpu0 = cpuNow();
  for (int k = 0; k < o.seeds; ++k) {
    const uint64_t seed = o.seedBase + static_cast<uint64_t>(k);
    GameResult g = playGame(*session, levelFile(o.levelsDir, job.level), job.level, job.model, seed, job.movesOverride);
    if (g.end.stuck) {
      r.failures.push_back("level " + std::to_string(job.level) + " " + modelName(job.model) + " seed " +
                           std::to_string(seed) + ": " + g.end.stuckAt + "\n" + driverScript(job.level, seed, g.taps));
      // The engine of a game that threw may be in any state: the next game starts on a fresh one.
      if (g.end.stuckAt.rfind("threw", 0) == 0) {
        dropProcessSession();
        session = &processSession(o.resourceRoots);
      }
      // A stuck game adds nothing to the lists below, so an index is not a seed offset: with
      // seedBase 1 and seed 2 stuck, won[1] belongs to seed 3.
      continue;
    }
    if (!g.ok) {
      r.error = g.error;
      // The other seeds would open the same file, so the job stops at the first failure to open.
      break;
    }
    // One entry goes to each list per finished game, which keeps the same index on the same game
    // in all of them.
    r.won.push_back(g.end.won ? 1 : 0);
    r.movesUsed.push_back(g.end.won ? g.movesUsed : -1);
    r.movesLeft.push_back(g.end.movesLeft);
    r.stars.push_back(g.stars);
    r.scores.push_back(g.end.score);
    r.recolours.push_back(g.end.recolours);
    r.cascades.push_back(g.end.longestCascade);
    r.gameSeconds += g.end.gameSeconds;
  }
  r.cpuSeconds = cpuNow() - cpu0;
  return r;
}

std::vector<JobResult> measure(const std::vector<Job>& jobs, const MeasureOptions& o) {
  auto lines = inWorkers(jobs.size(), o.workers, [&](size_t k) {
    JobResult r = runJob(jobs[k], o);
    if (!o.quiet)
      std::fprintf(stderr, "level %d %s: %.0f %% won\n", r.job.level, modelName(r.job.model).c_str(),
                   100 * r.winRate());
    return r.toJson();
  });
  std::vector<JobResult> results;
  // Null entries are dropped, so the results can be fewer than the jobs; match them by their `job`
  // field, not by position.
  for (const auto& line : lines)
    if (!line.is_null()) results.push_back(JobResult::fromJson(line));
  return results;
}

}  // namespace balance
