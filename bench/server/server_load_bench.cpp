// Seeds a SQLite store with a million players and 100 levels of scores, then
// drives each endpoint of an in-process server with wrk over loopback at 64
// connections and prints requests per second and latency percentiles.
//
//   tc_server_load_bench [--players N] [--per-level N] [--duration SECONDS] [--connections N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "server/score_token.h"
#include "server/server.h"

namespace fs = std::filesystem;
using namespace tc::bench;

namespace {

// levels has no option on the command line, so it stays at 100; the level posts and the top lists
// below count on levels 1 to 100 being there.
struct Options {
  int players = 1000000;
  int perLevel = 20000;
  int levels = 100;
  int duration = 10;
  int connections = 64;
};

struct Scenario {
  std::string name;
  std::string script;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!readOptions(argc, argv,
                   {{"--players", &opt.players, 1000, 100000000},
                    {"--per-level", &opt.perLevel, 1, 10000000},
                    {"--duration", &opt.duration, 1, 120},
                    {"--connections", &opt.connections, 1, 1000}}))
    return 2;
  if (!haveWrk()) {
    std::fprintf(stderr, "wrk is not installed (Debian package wrk)\n");
    return 1;
  }

  char tmpl[] = "/tmp/tc-server-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  fs::path dir = tmpl;
  std::string db = (dir / "board.db").string();
  int code = 0;
  try {
    // Flushed at once, because seeding takes long and the line should be seen before it ends.
    std::printf("seeding %d players and %d levels x %d scores ...\n", opt.players, opt.levels, opt.perLevel);
    std::fflush(stdout);
    auto t0 = Clock::now();
    Seeded seeded = seedSqlite(db, SeedOptions{opt.players, opt.perLevel, opt.levels});
    std::printf("seeded in %.1f s (%.0f MB on disk)\n", secondsSince(t0), static_cast<double>(fs::file_size(db)) / 1e6);

    FILE* logFile = std::fopen((dir / "requests.log").c_str(), "w");
    tc::server::ServerConfig cfg;
    cfg.port = 0;
    cfg.db = db;
    cfg.leaderboard.postsPerMinute = 0;  // one address drives all the load
    // The sink holds the bare file pointer, so the file must stay open until the server has
    // stopped.
    cfg.logSink = [logFile](std::string_view line) { std::fwrite(line.data(), 1, line.size(), logFile); };
    cfg.logQueueLines = 65536;  // as the program logs to stderr: off the requests' path
    auto t1 = Clock::now();
    // Built after seeding, so that it finds the full board when it loads its rank index.
    tc::server::Server server(cfg);
    server.start();
    // The server lives in this process, so the peak also covers what seeding used, such as the
    // list of all players' scores.
    std::printf("server started in %.1f s (rank index of %d players loaded); max RSS %ld MB\n", secondsSince(t1),
                opt.players, maxRssMb());

    // This generator and the two body pools each have their own seed, 3, 4 and 5, so a change to
    // one leaves the other two as they were.
    std::mt19937 rng(3);
    auto randomId = [&] {
      std::string id(1, 'p');
      id += std::to_string(rng() % static_cast<unsigned>(opt.players));
      return id;
    };
    const int64_t k = 638700000000000000;
    std::vector<std::string> levels;
    std::vector<std::string> totals = totalPosts(opt.players, 4);
    std::vector<std::string> friends = friendLists(opt.players, 5);
    for (int i = 0; i < 2000; ++i) {
      std::string id = randomId();
      std::string esc;
      // Seeded level scores stay below 100000 while these reach up to 119999, so posts can land
      // above the seeded rows as well as among them.
      std::string ltoken = tc::server::encodeScoreToken(static_cast<int64_t>(rng() % 120000), k);
      // The same escaping as in totalPosts: + / and = have to be sent as percent codes to arrive
      // as part of the token.
      for (char c : ltoken) esc += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
      levels.push_back("table=hightscorelevel&facebookID=" + id + "&avatar=https%3A%2F%2Fpics.example%2Favatars%2F" +
                       id + ".png&name=Player&score=" + esc + "&k=" + std::to_string(k) +
                       "&level=" + std::to_string(1 + rng() % 100));
    }
    auto forPath = [&](const char* path) { return luaRandomPlayer(path, opt.players); };

    // The order matters: the posts come last, so the rank and list queries are measured on the
    // board as it was seeded, and the 1st and middle players still hold those places. Asking for
    // both shows whether the cost of a rank depends on the position.
    std::vector<Scenario> scenarios = {
        {"world top 100 (GetDataWorld)", luaPool("/GetDataWorld.php", {"table=user&limit=100"})},
        {"my rank, random player (GetMyRank)", forPath("GetMyRank.php")},
        {"my rank, 1st player", luaPool("/GetMyRank.php", {"table=user&facebookID=" + seeded.firstId})},
        {"my rank, " + std::to_string(opt.players / 2) + "th player",
         luaPool("/GetMyRank.php", {"table=user&facebookID=" + seeded.middleId})},
        {"level top list (GetLevelTopScore)",
         [&] {
           std::vector<std::string> b;
           // One body for each level, so requests spread over 100 lists instead of asking for a
           // single one.
           for (int lv = 1; lv <= 100; ++lv) b.push_back("table=hightscorelevel&level=" + std::to_string(lv));
           return luaPool("/GetLevelTopScore.php", b);
         }()},
        {"friends list, 51 ids (GetDataFriend)", luaPool("/GetDataFriend.php", friends)},
        {"own record (GetLoadData)", forPath("GetLoadData.php")},
        {"post total (PostData)", luaPool("/PostData.php", totals)},
        {"post level score (PostLevelScore)", luaPool("/PostLevelScore.php", levels)},
    };

    std::printf("\nwrk, 4 threads, %d connections, %d s per endpoint, loopback\n\n", opt.connections, opt.duration);
    std::printf("%-40s %10s %9s %9s %9s %9s %7s\n", "endpoint", "req/s", "p50 ms", "p75 ms", "p90 ms", "p99 ms",
                "errors");
    for (size_t i = 0; i < scenarios.size(); ++i) {
      // Named by number, since the scenario names hold spaces, commas and brackets.
      fs::path script = dir / ("s" + std::to_string(i) + ".lua");
      std::ofstream(script) << scenarios[i].script;
      WrkResult r = runWrk(WrkRun{script.string(), server.port(), 4, opt.connections, opt.duration});
      // A failed run prints wrk's own output and sets the exit code, and the remaining endpoints
      // are still measured. Error responses alone do not lead here; they show in the last column.
      if (!r.ok) {
        std::printf("%-40s wrk failed:\n%s\n", scenarios[i].name.c_str(), r.raw.c_str());
        code = 1;
        continue;
      }
      std::printf("%-40s %10.0f %9.2f %9.2f %9.2f %9.2f %7ld\n", scenarios[i].name.c_str(), r.rps, r.p50, r.p75, r.p90,
                  r.p99, r.errors);
      std::fflush(stdout);
    }
    std::printf("\nmax RSS %ld MB\n", maxRssMb());
    // Stopped before the log file is closed, because the sink may still write lines until then.
    server.stop();
    std::fclose(logFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    code = 1;
  }
  std::error_code ec;
  // With an error code this does not throw, so a failed clean-up leaves the exit code as it is.
  fs::remove_all(dir, ec);
  return code;
}
