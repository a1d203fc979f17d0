// The leaderboard past one machine, side by side in one run over the same
// million players: today's in-process index on SQLite, and 1, 2 and 4
// tumblecrate-server processes over one PostgreSQL and one Redis. For each:
// throughput and latency of my-rank, world top 100 and total posts (wrk over
// loopback), and how long a restarted process takes to answer its first
// my-rank (an index rebuild against a filled Redis).
//
//   tc_server_scale_bench [--players N] [--duration SECONDS] [--connections N] [--threads N]
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "server/redis_connection.h"
#include "tests/server/pg_instance.h"
#include "tests/server/test_http.h"
#include "tests/server/test_process.h"

namespace fs = std::filesystem;
using namespace tc::bench;
using tc::server::test::post;
using tc::server::test::ServerProcess;

namespace {

struct Options {
  int players = 1000000;
  int duration = 10;
  // The total for a setup, shared among its processes, so setups of different size face about the
  // same number of clients.
  int connections = 64;
  int threads = 8;  // per server process
};

// One line of the final table. The results stand in the order of the script list: rank, world,
// posts.
struct Row {
  std::string setup;
  WrkResult rank, world, posts;
};

// Reads the whole file afresh on each call. A log that cannot be opened gives an empty string,
// which a polling caller sees as not there yet.
std::string logText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kernel gives this figure in kB after a six-character label: "VmRSS:  204800 kB" yields 200.
// If the process is gone the file cannot be read and the result is 0.
long rssMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return 0;
}

// A started set of server processes; they stop with SIGTERM when it goes.
struct Fleet {
  std::vector<std::unique_ptr<ServerProcess>> processes;
  ~Fleet() { stop(); }
  void stop() {
    // Signals go to the whole set before the first wait, so the processes shut down side by side
    // instead of one after another. Clearing the list makes the destructor harmless after an
    // explicit stop.
    for (auto& p : processes) p->program.signal(SIGTERM);
    for (auto& p : processes) p->program.wait();
    processes.clear();
  }
};

// An empty rank leaves the option out, which selects the in-process index. Listening on port 0
// gives each process a port of its own, so several can run at once.
std::vector<std::string> serverArgs(const std::string& db, const std::string& rank, int threads) {
  std::vector<std::string> args = {"--listen",     "127.0.0.1:0", "--db",      db,
                                   "--post-limit", "0",           "--threads", std::to_string(threads)};
  if (!rank.empty()) {
    args.push_back("--rank");
    args.push_back(rank);
  }
  return args;
}

// Seconds from starting a process to its first my-rank answer.
double firstRankSeconds(const std::vector<std::string>& args, const std::string& log, const std::string& id,
                        Fleet& fleet) {
  // The clock starts before the process is created, so its start-up counts. The process joins the
  // fleet before the request, so it is stopped even if a bad reply throws. The time is taken
  // before the reply is checked.
  auto t0 = Clock::now();
  fleet.processes.push_back(std::make_unique<ServerProcess>(args, log));
  auto reply = post(fleet.processes.back()->port, "/GetMyRank.php", "table=user&facebookID=" + id);
  double took = secondsSince(t0);
  if (reply.status != 200) throw std::runtime_error("first my-rank failed: " + reply.body);
  return took;
}

Row measure(const std::string& setup, const std::vector<uint16_t>& ports, const fs::path& dir, const Options& opt,
            const std::vector<std::string>& scripts) {
  Row row{setup, {}, {}, {}};
  // Pairs results with scripts by position; a new script needs a new entry here, or the loop runs
  // past the end.
  WrkResult* out[] = {&row.rank, &row.world, &row.posts};
  for (size_t s = 0; s < scripts.size(); ++s) {
    std::vector<WrkRun> runs;
    // Whole-number division: 64 connections over 4 processes give 16 each, while 10 give 2 each, 8
    // in total.
    int per = std::max(1, opt.connections / static_cast<int>(ports.size()));
    // Keeps wrk's own load near 4 threads whatever the setup: 1 process gets 4, 2 get 2 each, 4
    // get 1 each.
    int threads = std::max(1, 4 / static_cast<int>(ports.size()));
    for (uint16_t port : ports) runs.push_back(WrkRun{(dir / scripts[s]).string(), port, threads, per, opt.duration});
    *out[s] = runWrkTogether(runs);
    // A failure is printed with wrk's own output and the run goes on; the row keeps the figures
    // that could be read.
    if (!out[s]->ok) std::printf("%s: wrk failed:\n%s\n", setup.c_str(), out[s]->raw.c_str());
  }
  std::printf("  measured %s\n", setup.c_str());
  std::fflush(stdout);
  return row;
}

void printRow(const Row& r) {
  // Requests per second and p99 in fixed widths. An exclamation mark tells that some requests
  // failed, so the speed beside it must be read with care.
  auto cell = [](const WrkResult& w) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.0f %8.2f%s", w.rps, w.p99, w.errors ? "!" : " ");
    return std::string(buf);
  };
  std::printf("%-34s %s %s %s\n", r.setup.c_str(), cell(r.rank).c_str(), cell(r.world).c_str(), cell(r.posts).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // The floor of 4 connections matters: wrk refuses fewer connections than threads, and with 4 the
  // split gives 4, 2 and 1 per process against 4, 2 and 1 threads.
  if (!readOptions(argc, argv,
                   {{"--players", &opt.players, 1000, 100000000},
                    {"--duration", &opt.duration, 1, 120},
                    {"--connections", &opt.connections, 4, 1000},
                    {"--threads", &opt.threads, 1, 64}}))
    return 2;
  if (!haveWrk()) {
    std::fprintf(stderr, "wrk is not installed (Debian package wrk)\n");
    return 1;
  }
  // Checked before the seeding, so a missing program is reported at once and not after minutes of
  // work.
  if (tc::server::test::PgInstance::binDir().empty() || tc::server::test::RedisInstance::binary().empty()) {
    std::fprintf(stderr, "needs PostgreSQL and redis-server (scripts/install-deps.sh)\n");
    return 1;
  }

  fs::path dir = tc::server::test::makeTempDir();
  int code = 0;
  try {
    SeedOptions seedOpt{opt.players, 20000, 100};
    std::string sqlite = (dir / "board.db").string();
    auto t0 = Clock::now();
    // The middle player found here serves the PostgreSQL setups too, since the same options
    // produce the same rows; that is why the second seeding's result is dropped.
    Seeded seeded = seedSqlite(sqlite, seedOpt);
    std::printf("SQLite seeded with %d players and 100 levels x 20000 scores in %.1f s\n", opt.players,
                secondsSince(t0));
    // Commits synced to disk, as SQLite's synchronous=FULL does.
    auto pg = tc::server::test::PgInstance::start(true);
    t0 = Clock::now();
    seedPostgres(pg->url(), seedOpt);
    std::printf("PostgreSQL seeded with the same rows in %.1f s\n", secondsSince(t0));
    auto& redis = tc::server::test::RedisInstance::shared();
    // The instance is shared, so older keys are dropped; the fill timed below must start from
    // nothing.
    redis.flushAll();
    std::fflush(stdout);

    // The order has to match the result pointers in measure.
    const std::vector<std::string> scripts = {"rank.lua", "world.lua", "posts.lua"};
    std::ofstream(dir / "rank.lua") << luaRandomPlayer("GetMyRank.php", opt.players);
    std::ofstream(dir / "world.lua") << luaPool("/GetDataWorld.php", {"table=user&limit=100"});
    // The same bodies are posted to each setup measured, so the rows differ by the servers and not
    // by the requests.
    std::ofstream(dir / "posts.lua") << luaPool("/PostData.php", totalPosts(opt.players, 4));

    std::vector<Row> rows;
    double sqliteFirst = 0, pgIndexFirst = 0, fillSeconds = 0, emptyRedisFirst = 0;
    {
      // The block ends the fleet's life, so this server has stopped before the next setup starts
      // and cannot take processor time from it. The process that gave the start figure is also the
      // one measured.
      Fleet one;
      sqliteFirst =
          firstRankSeconds(serverArgs(sqlite, "", opt.threads), (dir / "sqlite.log").string(), seeded.middleId, one);
      rows.push_back(measure("in-process index, SQLite, 1 proc", {one.processes[0]->port}, dir, opt, scripts));
    }
    {
      // Just the start is timed for this setup; it gets no row in the throughput table.
      Fleet one;
      pgIndexFirst = firstRankSeconds(serverArgs(pg->url(), "", opt.threads), (dir / "pg-index.log").string(),
                                      seeded.middleId, one);
    }
    {
      // An empty Redis: the first process fills it and answers from the store meanwhile.
      Fleet one;
      std::string log = (dir / "fill.log").string();
      emptyRedisFirst = firstRankSeconds(serverArgs(pg->url(), redis.url(), opt.threads), log, seeded.middleId, one);
      // The fill goes on after the first answer, so its end is read from the log, polled every 100
      // ms for up to five minutes.
      auto deadline = Clock::now() + std::chrono::minutes(5);
      std::smatch m;
      // The match points into this string, so it must outlive the loop; searching a temporary
      // would not compile.
      std::string text;
      while (
          !std::regex_search(text = logText(log), m, std::regex(R"(Redis filled with (\d+) players in ([0-9.]+) s)"))) {
        if (Clock::now() > deadline) throw std::runtime_error("Redis was not filled; see " + log);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // The second group holds the seconds the process itself reported: "in 4.20 s" gives 4.2,
      // free of the polling delay.
      fillSeconds = std::stod(m[2]);
    }
    // Redis is filled by now, so these servers do not pay for that. Nothing is reseeded between
    // rounds: scores posted in one remain for the next.
    for (int n : {1, 2, 4}) {
      Fleet fleet;
      std::vector<uint16_t> ports;
      for (int i = 0; i < n; ++i) {
        fleet.processes.push_back(std::make_unique<ServerProcess>(
            serverArgs(pg->url(), redis.url(), opt.threads), (dir / ("redis" + std::to_string(n) + ".log")).string()));
        ports.push_back(fleet.processes.back()->port);
      }
      rows.push_back(measure(std::to_string(n) + " proc, PostgreSQL + Redis", ports, dir, opt, scripts));
      // Read while the fleet is still alive, right after its load; once it is stopped there would
      // be nothing to read.
      if (n == 4) std::printf("  RSS of one of 4 processes %ld MB\n", rssMb(fleet.processes[0]->program.pid()));
    }
    // Every process restarted over a filled Redis: each one's first my-rank.
    double restartWorst = 0;
    {
      // The four start one after another and earlier ones keep running, so the later starts happen
      // beside idle neighbours. The slowest is kept.
      Fleet fleet;
      for (int i = 0; i < 4; ++i)
        restartWorst = std::max(restartWorst, firstRankSeconds(serverArgs(pg->url(), redis.url(), opt.threads),
                                                               (dir / "restart.log").string(), seeded.middleId, fleet));
    }
    tc::server::RedisConnection info(tc::server::RedisAddress{"127.0.0.1", redis.port(), 0}, "");
    // The command returns a future, and get waits for the reply.
    std::string memory = tc::server::replyString(info.command({"INFO", "memory"}).get());
    std::smatch m;
    // The pattern stops at white space, so the carriage return ending each INFO line is left out.
    // If the field is missing a question mark is printed instead of failing the run at its very
    // end.
    std::string redisMemory = std::regex_search(memory, m, std::regex(R"(used_memory_human:(\S+))")) ? m[1].str() : "?";

    std::printf(
        "\n%d players; wrk over loopback, %d connections in all (split over the processes), %d s each;\n"
        "%d worker threads per server process; p99 of several processes is the worst of theirs\n\n",
        opt.players, opt.connections, opt.duration, opt.threads);
    // 18 is the width of one pair of figures: 9, a space and 8. The second heading line has two
    // spaces between pairs because printRow adds a flag character to each.
    std::printf("%-34s %18s %18s %18s\n", "", "my rank", "world top 100", "post total");
    std::printf("%-34s %9s %8s  %9s %8s  %9s %8s\n", "setup", "req/s", "p99 ms", "req/s", "p99 ms", "req/s", "p99 ms");
    // Printed together at the end, so progress messages do not break up the table.
    for (const auto& r : rows) printRow(r);
    std::printf("\nfirst my-rank after a start (process start, store open, index or Redis, one request):\n");
    std::printf("  in-process index on SQLite (rebuilds its index)      %7.3f s\n", sqliteFirst);
    std::printf("  in-process index on PostgreSQL (rebuilds its index)  %7.3f s\n", pgIndexFirst);
    std::printf("  PostgreSQL + empty Redis (answered by the store)     %7.3f s, Redis filled in %.2f s\n",
                emptyRedisFirst, fillSeconds);
    std::printf("  PostgreSQL + filled Redis, worst of 4 restarts       %7.3f s\n", restartWorst);
    std::printf("Redis memory for %d players: %s\n", opt.players, redisMemory.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    code = 1;
  }
  // Runs after success and failure alike. The fleets and the PostgreSQL instance were declared
  // inside the try block, so they are gone before their files are removed.
  tc::server::test::removeTree(dir.string());
  return code;
}
