#pragma once
// What the server benchmarks share: the seeded million-player board (the
// same rows into SQLite or PostgreSQL) and wrk runs with their figures.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tc::bench {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t);

struct SeedOptions {
  int players = 1000000;
  int perLevel = 20000;
  int levels = 100;
};

struct Seeded {
  std::string firstId, middleId;  // ranked 1st and players/2-th
};

// Writes straight into the server's tables (its schema made by the server's
// own storage first): going through HTTP would take longer than the measurement.
Seeded seedSqlite(const std::string& path, const SeedOptions& opt);
Seeded seedPostgres(const std::string& url, const SeedOptions& opt);

std::string luaHeader();
// A script that posts a random one of the given bodies to path.
std::string luaPool(const std::string& path, const std::vector<std::string>& bodies);
// A script that asks `endpoint` for a random one of `players` players.
std::string luaRandomPlayer(const std::string& endpoint, int players);
// 2000 PostData bodies for random players.
std::vector<std::string> totalPosts(int players, unsigned seed);
// 500 GetDataFriend bodies, each the game's list of 51 random players (its own id and 50 friends).
std::vector<std::string> friendLists(int players, unsigned seed);

struct WrkResult {
  double rps = 0;
  double p50 = 0, p75 = 0, p90 = 0, p99 = 0;
  long errors = 0;
  bool ok = false;
  std::string raw;
};

struct WrkRun {
  std::string script;  // file
  uint16_t port = 0;
  int threads = 4;
  int connections = 64;
  int durationSeconds = 10;
};

WrkResult runWrk(const WrkRun& run);
// Several wrk at once, one per port: the sum of requests per second, and the
// worst of their percentiles (an upper bound of the whole run's).
WrkResult runWrkTogether(const std::vector<WrkRun>& runs);

// Reads "--name N" pairs into the named ints, each clamped to its range;
// false (after printing usage) for anything else.
struct IntOption {
  const char* name;
  int* value;
  int min, max;
};
bool readOptions(int argc, char** argv, const std::vector<IntOption>& options);

bool haveWrk();
long maxRssMb();

}  // namespace tc::bench
