// What proving level scores costs: a recorded game's replay on each shipped level, level posts
// that carry their game beside those that do not (the server pinned to one core, then two), and
// the event loops' health checks while the prover is flooded. Every figure beside its reference
// from the same run.
//   tc_proof_bench [--duration SECONDS] [--header 0|1]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "greedy_player.h"
#include "replay.h"
#include "stage_loader.h"
#include "tc/base64.h"
#include "tests/server/child_process.h"
#include "tests/server/test_http.h"

#ifndef TC_SOURCE_DIR
// Without the build's setting, the levels are looked for below the working directory.
#define TC_SOURCE_DIR "."
#endif
#ifndef TC_SERVER_PROGRAM
// A bare name, which taskset looks up through PATH.
#define TC_SERVER_PROGRAM "tumblecrate-server"
#endif

namespace fs = std::filesystem;
using namespace tc::bench;
using tc::server::test::ChildProcess;

namespace {

// f must hold a single conversion for a double; the result is cut at 63 characters.
std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

void row(const std::string& figure, const std::string& measured, const std::string& reference, const std::string& ratio,
         const std::string& goal, bool met) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", figure.c_str(), measured.c_str(), reference.c_str(), ratio.c_str(),
              goal.c_str(), met ? "yes" : "no");
  // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
  std::fflush(stdout);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is q times the
// size, rounded down and held to the last element: five values at 0.5 give index 2, the middle
// one, and 100 values at 0.99 give index 99, the largest. An empty list gives 0.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

const fs::path kLevels = fs::path(TC_SOURCE_DIR) / "resources" / "Levels";

// A won (or at least ended) game of each shipped level by the greedy player.
struct LevelGame {
  StageLevel level;
  proof::test::PlayedGame game;
};
std::vector<LevelGame> recordLevels() {
  std::vector<LevelGame> out;
  for (int n = 1; n <= 100; ++n) {
    StageLoader loader;
    const fs::path file = kLevels / (std::to_string(n) + ".json");
    // A level that can not be loaded is left out, so the result may hold fewer than 100 games.
    if (!loader.LoadLevelFile(file, n)) continue;
    // Copies just the StageLevel part out of the loader, which goes away at the end of this turn
    // while the level is still needed for the replays.
    LevelGame g{static_cast<const StageLevel&>(loader), {}};
    // Up to five seeds are tried and the first win ends the search. Without a win the game of seed
    // 5 remains, and it is kept if it is ok.
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      // The hash is taken over the file's exact bytes, which is why readFile opens it in binary
      // mode.
      g.game = proof::test::playGreedy(g.level, seed, {}, proof::sha256(readFile(file)));
      if (g.game.won) break;
    }
    if (g.game.ok) out.push_back(std::move(g));
  }
  return out;
}

struct Server {
  std::unique_ptr<ChildProcess> program;
  uint16_t port = 0;
};

// Runs the server under taskset on the given cores, with as many threads as cores: "0" gives one
// and "0,1" gives two. Database and log are named after the cores, so each server starts with a
// store of its own.
Server startServer(const std::string& cores, const fs::path& dir) {
  std::vector<std::string> args = {"/usr/bin/taskset",
                                   "-c",
                                   cores,
                                   TC_SERVER_PROGRAM,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--db",
                                   (dir / ("board-" + cores + ".db")).string(),
                                   "--post-limit",
                                   "0",
                                   "--levels",
                                   kLevels.string(),
                                   "--threads",
                                   cores.find(',') == std::string::npos ? "1" : "2"};
  Server s;
  s.program = std::make_unique<ChildProcess>(
      args, tc::server::test::ChildOptions{.stderrFile = (dir / ("server-" + cores + ".log")).string()});
  for (std::string line; !(line = s.program->readLine()).empty();) {
    if (line.rfind("listening on ", 0) == 0) {
      s.port = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
      break;
    }
  }
  if (s.port == 0) throw std::runtime_error("the server did not start");
  return s;
}

// All 2000 bodies carry the same game, each for another player, p0 to p1999. The level in the form
// is fixed at 1, so g has to be a game of level 1. The record is encoded once, ahead of the loop.
std::vector<std::string> levelPosts(const proof::test::PlayedGame& g, bool withRecord) {
  std::vector<std::string> bodies;
  const std::string record = tc::base64Encode(proof::encode(g.record));
  for (int i = 0; i < 2000; ++i) {
    auto f = tc::server::test::levelForm("p" + std::to_string(i), "Player", 1, g.score);
    if (withRecord) {
      f.emplace_back("stars", std::to_string(g.stars));
      f.emplace_back("won", g.won ? "1" : "0");
      f.emplace_back("record", record);
    }
    bodies.push_back(tc::server::test::formBody(f));
  }
  return bodies;
}

WrkResult flood(const Server& s, const fs::path& dir, const std::string& name, const std::vector<std::string>& bodies,
                int seconds) {
  const fs::path script = dir / (name + ".lua");
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before wrk opens it.
  std::ofstream(script) << luaPool("/PostLevelScore.php", bodies);
  WrkRun run;
  run.script = script.string();
  run.port = s.port;
  run.threads = 2;
  run.connections = 32;
  run.durationSeconds = seconds;
  return runWrk(run);
}

// Health checks one after another for `seconds`: their latencies in ms.
std::vector<double> healthChecks(uint16_t port, double seconds) {
  std::vector<double> ms;
  const auto t0 = Clock::now();
  while (secondsSince(t0) < seconds) {
    const auto t = Clock::now();
    tc::server::test::get(port, "/healthz");
    ms.push_back(secondsSince(t) * 1000);
    // One request is out at a time, with a pause after each, so the checks sample the delay and
    // add little load. Slow answers also mean fewer samples.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int duration = 5, header = 0;
  if (!readOptions(argc, argv, {{"--duration", &duration, 1, 120}, {"--header", &header, 0, 1}})) return 2;
  if (header) {
    std::printf("| figure | measured | reference | ratio | goal | met? |\n|---|---|---|---|---|---|\n");
  }
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
  char tmpl[] = "/tmp/tc-proof-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  int code = 0;
  try {
    std::fprintf(stderr, "playing levels 1-100 ...\n");
    std::vector<LevelGame> games = recordLevels();
    // Replay time per level: the median of five replays; the reference is the game as the bot
    // played it, which decides every move besides.
    std::vector<double> replayMs;
    int slowest = 0;
    double slowestMs = 0;
    for (const LevelGame& g : games) {
      std::vector<double> runs;
      for (int k = 0; k < 5; ++k) {
        const auto t = Clock::now();
        const proof::ReplayResult r = proof::replay(g.level, g.game.record);
        runs.push_back(secondsSince(t) * 1000);
        // A replay that fails or reaches another score stops the whole run, since its time would
        // say nothing about proving that game.
        if (r.error != proof::ReplayError::NONE || r.score != g.game.score)
          throw std::runtime_error("level " + std::to_string(g.level.Stage) + " does not replay: " + r.detail);
      }
      const double median = percentile(runs, 0.5);
      replayMs.push_back(median);
      if (median > slowestMs) slowestMs = median, slowest = g.level.Stage;
    }
    // Percentiles over the levels' medians: with all 100 games the p99 is the slowest level
    // itself.
    const double p50 = percentile(replayMs, 0.5), p99 = percentile(replayMs, 0.99);
    row("replay of a recorded game, levels 1-100 (" + std::to_string(games.size()) + " games)",
        fmt("p50 %.2f ms, ", p50) + fmt("p99 %.2f ms", p99) + " (slowest: level " + std::to_string(slowest) + ")",
        "the replay limit: 500 ms", fmt("%.3f", p99 / 500), "p99 <= 50 ms", p99 <= 50);

    const LevelGame* first = nullptr;
    for (const LevelGame& g : games)
      if (g.level.Stage == 1 && g.game.won) first = &g;
    if (!first) throw std::runtime_error("no won game of level 1");
    // Both sets come from the same game and differ just in the stars, won and record fields, so
    // the gap between their rates comes from what the server does with those.
    const auto proved = levelPosts(first->game, true), unproved = levelPosts(first->game, false);
    for (const std::string cores : {"0", "0,1"}) {
      Server s = startServer(cores, dir);
      const std::string n = cores == "0" ? "1 core" : "2 cores";
      // The posts without a game run first, and on the same server, so the two figures share its
      // cores and its store.
      WrkResult plain = flood(s, dir, "unproved", unproved, duration);
      WrkResult withGame = flood(s, dir, "proved", proved, duration);
      const double ratio = plain.rps > 0 ? withGame.rps / plain.rps : 0;
      row("level posts with their game proved, server on " + n,
          fmt("%.0f posts/s", withGame.rps) + fmt(", p99 %.1f ms", withGame.p99),
          "posts without a game, same server: " + fmt("%.0f posts/s", plain.rps) + fmt(", p99 %.1f ms", plain.p99),
          fmt("%.2f x", ratio), "every post answered", withGame.ok && plain.ok && withGame.errors == 0);
      if (cores == "0,1") {
        // The reference is taken before the flood starts, while this server has no other load.
        const std::vector<double> idle = healthChecks(s.port, 2);
        std::vector<double> busy;
        // Half a second shorter than the flood, so that the checks end while wrk is still sending.
        // duration is at least 1, which keeps the time above zero.
        std::thread checker([&] { busy = healthChecks(s.port, duration - 0.5); });
        WrkResult f = flood(s, dir, "flood", proved, duration);
        // busy is written by the other thread and may be read only after this join.
        checker.join();
        const double idleP99 = percentile(idle, 0.99), busyP99 = percentile(busy, 0.99);
        row("health checks on the event loops while proved posts flood it (2 cores, " + fmt("%.0f posts/s)", f.rps),
            fmt("p50 %.2f ms, ", percentile(busy, 0.5)) + fmt("p99 %.2f ms", busyP99),
            fmt("idle: p50 %.2f ms, ", percentile(idle, 0.5)) + fmt("p99 %.2f ms", idleP99),
            fmt("%.2f x", idleP99 > 0 ? busyP99 / idleP99 : 0), "p99 <= 20 ms", busyP99 <= 20);
      }
      // The wait makes sure that this server has left its cores before the next one is started on
      // them, and that its files are closed before the directory is removed.
      s.program->signal(SIGTERM);
      s.program->wait();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tc_proof_bench: %s\n", e.what());
    code = 1;
  }
  fs::remove_all(dir);
  return code;
}
