// Several tumblecrate-server processes over one PostgreSQL and one Redis, as
// the tests' own processes on free loopback ports: posts spread over them,
// every process answers as one process over the same data would, a Redis
// restarted empty loses no confirmed best, and only one process fills it.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "server_fixture.h"
#include "test_process.h"

namespace tc::server::test {
namespace {

class Scale : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    if (!pg.open("redis", skip)) GTEST_SKIP() << skip;
    dir = makeTempDir();
  }
  void TearDown() override {
    processes.clear();
    if (HasFailure())
      for (size_t i = 0; i < 4; ++i) std::cerr << "--- " << logOf(i) << "\n" << logTail(logOf(i));
    if (!dir.empty()) removeTree(dir);
  }

  static std::string logTail(const std::string& path) {
    std::ifstream in(path);
    std::deque<std::string> last;
    std::string out;
    for (std::string line; std::getline(in, line);) {
      if (line.find("ranks:") != std::string::npos || line.find("storage") != std::string::npos) out += line + "\n";
      last.push_back(line + "\n");
      if (last.size() > 5) last.pop_front();
    }
    for (const auto& l : last) out += l;
    return out;
  }

  std::string logOf(size_t i) { return dir + "/server" + std::to_string(i) + ".log"; }

  // Starts server process number i; it answers before Redis is filled.
  uint16_t startProcess(size_t i) {
    if (processes.size() <= i) processes.resize(i + 1);
    processes[i] =
        std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", pg.db, "--rank",
                                                                 pg.rank, "--post-limit", "0", "--threads", "3"},
                                        logOf(i));
    return processes[i]->port;
  }
  void stopProcess(size_t i) {
    processes[i]->program.signal(SIGTERM);
    EXPECT_EQ(processes[i]->program.wait(), 0);
    processes[i].reset();
  }

  size_t countInLog(size_t i, const std::string& text) {
    std::ifstream in(logOf(i));
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  // Fills of Redis finished, by all processes so far.
  size_t fills() {
    size_t n = 0;
    for (size_t i = 0; i < processes.size(); ++i) n += countInLog(i, "ranks: Redis filled with");
    return n;
  }
  // Waits (at most 30 s) until Redis was filled more than `before` times and
  // every process's latest word on where it answers from is Redis.
  void waitRefilled(size_t before) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      bool serving = fills() > before;
      for (size_t i = 0; i < processes.size() && serving; ++i) {
        std::ifstream in(logOf(i));
        for (std::string line; std::getline(in, line);) {
          if (line.find("answering from it") != std::string::npos) serving = true;
          if (line.find("answering from the store") != std::string::npos ||
              line.find("lost its ranks") != std::string::npos || line.find("missed Redis") != std::string::npos)
            serving = false;
        }
      }
      if (serving) return;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Redis was not filled again";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Waits (at most 30 s) until process i's log holds `text` at least `times` times.
  void waitForLog(size_t i, const std::string& text, size_t times = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (countInLog(i, text) < times) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "process " << i << " never logged \"" << text << "\"";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // n processes, once each answers from a filled Redis.
  std::vector<uint16_t> startFilled(size_t n) {
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < n; ++i) ports.push_back(startProcess(i));
    for (size_t i = 0; i < n; ++i) waitForLog(i, "ranks: Redis is filled; answering from it");
    return ports;
  }

  static std::string form(uint16_t port, const std::string& endpoint, const Fields& fields) {
    auto reply = post(port, "/" + endpoint, formBody(fields));
    return std::to_string(reply.status) + " " + reply.body;
  }

  // Everything a player can read about these players and levels.
  static std::string snapshot(uint16_t port, const std::vector<std::string>& ids, int levels) {
    std::string friendList;
    for (size_t i = 0; i < ids.size(); i += 3) friendList += ids[i] + ",";
    std::string out = form(port, "GetDataWorld.php", {{"table", "user"}, {"limit", "100"}}) + "\n#\n" +
                      form(port, "GetDataWorld.php", {{"table", "user"}, {"limit", "7"}}) + "\n#\n" +
                      form(port, "GetDataFriend.php", {{"table", "user"}, {"limit", "20"}, {"fb_list", friendList}}) +
                      "\n#\n";
    for (const auto& id : ids) {
      out += form(port, "GetMyRank.php", {{"table", "user"}, {"facebookID", id}}) + "\n";
      out += form(port, "GetLoadData.php", {{"table", "user"}, {"facebookID", id}}) + "\n";
    }
    for (int lv = 1; lv <= levels; ++lv)
      out += form(port, "GetLevelTopScore.php", {{"table", "hightscorelevel"}, {"level", std::to_string(lv)}}) + "\n";
    return out;
  }

  // The same data read through one process with today's in-process index.
  std::string reference(const std::vector<std::string>& ids, int levels) {
    ServerConfig cfg = pg.config();
    cfg.leaderboard.ranks.target = "";
    Server one(cfg);
    one.start();
    return snapshot(one.port(), ids, levels);
  }

  // Writers post random totals and level scores through the given ports in
  // turn, `posts` each; confirmed[id] is the best total each one saw "Done".
  struct Writers {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::map<std::string, int64_t> confirmed;
    std::atomic<int> done{0};

    void start(const std::vector<uint16_t>& ports, const std::vector<std::string>& ids, int posts, unsigned seed) {
      for (size_t w = 0; w < ports.size(); ++w) {
        threads.emplace_back([this, ports, ids, posts, seed, w] {
          std::mt19937 rng(seed + static_cast<unsigned>(w));
          for (int n = 0; n < posts; ++n) {
            uint16_t port = ports[(w + static_cast<size_t>(n)) % ports.size()];
            const std::string& id = ids[rng() % ids.size()];
            int64_t score = rng() % 60;  // narrow, so ties are common
            if (rng() % 4 == 0) {
              auto r = post(port, "/PostLevelScore.php", formBody(levelForm(id, "P" + id, 1 + rng() % 3, score)));
              EXPECT_EQ(r.body.rfind("Done:", 0), 0u) << r.body;
            } else {
              auto r = post(port, "/PostData.php", formBody(totalForm(id, "P" + id, score)));
              ASSERT_EQ(r.body.rfind("Done:", 0), 0u) << r.body;
              std::lock_guard lock(mutex);
              auto& best = confirmed.try_emplace(id, 0).first->second;
              best = std::max(best, score);
            }
            ++done;
          }
        });
      }
    }
    void join() {
      for (auto& t : threads) t.join();
      threads.clear();
    }
  };

  // Runs writers to the end; the best total each player was confirmed.
  static std::map<std::string, int64_t> postAll(const std::vector<uint16_t>& ports, const std::vector<std::string>& ids,
                                                int posts, unsigned seed) {
    Writers writers;
    writers.start(ports, ids, posts, seed);
    writers.join();
    return writers.confirmed;
  }

  static std::vector<std::string> playerIds(int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back("p" + std::to_string(100 + i));
    return ids;
  }

  // Each confirmed best is what the record holds.
  static void expectBests(uint16_t port, const std::map<std::string, int64_t>& confirmed) {
    for (const auto& [id, best] : confirmed) {
      auto reply = post(port, "/GetLoadData.php", "table=user&facebookID=" + id);
      auto record = nlohmann::json::parse(reply.body);
      EXPECT_EQ(record["score"].get<int64_t>(), best) << id;
    }
  }

  ServerFixture pg;  // the shared PostgreSQL and Redis, emptied
  std::string dir;
  std::vector<std::unique_ptr<ServerProcess>> processes;
};

TEST_F(Scale, PostsSpreadOverProcessesReadTheSameEverywhereAsOneProcess) {
  std::vector<uint16_t> ports = startFilled(3);
  auto ids = playerIds(120);
  auto confirmed = postAll(ports, ids, 200, 5);

  std::string expected = reference(ids, 3);
  ASSERT_NE(expected.find("200 P"), std::string::npos) << "no player in the lists at all";
  for (size_t i = 0; i < ports.size(); ++i) EXPECT_EQ(snapshot(ports[i], ids, 3), expected) << "process " << i;
  expectBests(ports[1], confirmed);
  // Once filled, every process answered from Redis all along.
  for (size_t i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(countInLog(i, "Redis lost its ranks"), 0u) << i;
    EXPECT_EQ(countInLog(i, "ranks: redis:"), 0u) << i;
  }
}

TEST_F(Scale, ARedisRestartedEmptyLosesNoConfirmedBestAndRanksComeBack) {
  std::vector<uint16_t> ports = startFilled(2);
  auto ids = playerIds(80);
  auto confirmed = postAll(ports, ids, 150, 9);
  std::string expected = reference(ids, 3);

  size_t before = fills();
  RedisInstance::shared().restartEmpty();
  // At once, while the processes find out and refill: the same answers, from the store or from Redis.
  for (size_t i = 0; i < ports.size(); ++i) EXPECT_EQ(snapshot(ports[i], ids, 3), expected) << "process " << i;
  waitRefilled(before);

  // Again, this time in the middle of a stream of posts through both processes.
  Writers writers;
  writers.start(ports, ids, 200, 21);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (writers.done < 100 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  before = fills();
  RedisInstance::shared().restartEmpty();
  writers.join();
  auto confirmedDuring = writers.confirmed;
  // The posts after the restart find it empty; reading shows the processes it is.
  snapshot(ports[0], ids, 0);
  snapshot(ports[1], ids, 0);
  waitRefilled(before);

  expected = reference(ids, 3);
  for (size_t i = 0; i < ports.size(); ++i) EXPECT_EQ(snapshot(ports[i], ids, 3), expected) << "process " << i;
  for (const auto& [id, best] : confirmedDuring) confirmed[id] = std::max(confirmed[id], best);
  expectBests(ports[0], confirmed);
}

// Redis restarts empty under a steady stream of posts through two processes; both are stopped in
// the worst window (the moment the first refill is done, while the other may still have posts
// of its own that missed Redis), by SIGKILL or SIGTERM. Two new processes over the same stores
// must answer every list and rank as one process with the in-process index does.
TEST_F(Scale, StoppedInTheWorstWindowAfterARedisRestartNewProcessesAnswerAsTheStore) {
  auto ids = playerIds(60);
  std::vector<uint16_t> ports = startFilled(2);
  size_t firstNew = 0;  // the processes of this round are firstNew and firstNew + 1
  for (int round = 0; round < 4; ++round) {
    const int sig = round % 2 == 0 ? SIGKILL : SIGTERM;
    SCOPED_TRACE("round " + std::to_string(round) + (sig == SIGKILL ? ", SIGKILL" : ", SIGTERM"));
    // Steady posts through both, until the processes are gone.
    std::atomic<bool> stop{false};
    std::atomic<int> confirmed{0};
    std::vector<std::thread> writers;
    for (unsigned w = 0; w < 4; ++w) {
      writers.emplace_back([&, w] {
        std::mt19937 rng(100 * static_cast<unsigned>(round) + w);
        while (!stop) {
          const std::string& id = ids[rng() % ids.size()];
          uint16_t port = ports[(w + rng()) % ports.size()];
          try {
            bool level = rng() % 4 == 0;
            auto r =
                level ? post(port, "/PostLevelScore.php", formBody(levelForm(id, "L" + id, 1 + rng() % 2, rng() % 500)))
                      : post(port, "/PostData.php", formBody(totalForm(id, "T" + id, rng() % 500)));
            if (r.status == 200) ++confirmed;
          } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a process is gone
          }
        }
      });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (confirmed < 200 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    size_t before = fills();
    auto restarted = std::chrono::steady_clock::now();
    RedisInstance::shared().restartEmpty();
    // The worst window: the first refill after the restart is done.
    while (fills() == before && std::chrono::steady_clock::now() < restarted + std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(fills(), before) << "no process refilled Redis";
    double refillMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - restarted).count();
    for (size_t i = firstNew; i < firstNew + 2; ++i) processes[i]->program.signal(sig);
    for (size_t i = firstNew; i < firstNew + 2; ++i) processes[i]->program.wait();
    stop = true;
    for (auto& t : writers) t.join();

    // New processes over the same PostgreSQL and Redis.
    firstNew += 2;
    auto started = std::chrono::steady_clock::now();
    ports = {startProcess(firstNew), startProcess(firstNew + 1)};
    waitForLog(firstNew, "ranks: Redis is filled; answering from it");
    waitForLog(firstNew + 1, "ranks: Redis is filled; answering from it");
    double servingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::string expected = reference(ids, 2);
    for (uint16_t port : ports) EXPECT_EQ(snapshot(port, ids, 2), expected) << "port " << port;
    // What the new processes' check found: posts stored but never merged into Redis.
    long behind = 0;
    for (size_t i = firstNew; i < firstNew + 2; ++i) {
      std::ifstream in(logOf(i));
      for (std::string line; std::getline(in, line);)
        if (auto at = line.find("behind the store for "); at != std::string::npos)
          behind += std::atol(line.c_str() + at + 21);
    }
    std::printf(
        "round %d (%s): %d posts confirmed, Redis refilled %.0f ms after its restart; new processes "
        "found %ld players behind and answered from Redis after %.0f ms\n",
        round, sig == SIGKILL ? "SIGKILL" : "SIGTERM", confirmed.load(), refillMs, behind, servingMs);
  }
}

TEST_F(Scale, ConnectionsThatRedisDroppedAreOpenedAgainWithoutARefill) {
  std::vector<uint16_t> ports = startFilled(2);
  auto ids = playerIds(50);
  auto confirmed = postAll(ports, ids, 80, 13);
  for (int round = 0; round < 3; ++round) {
    RedisInstance::shared().killClients();
    // The post goes through one process, the reads through the other, both on dead connections.
    ASSERT_EQ(
        form(ports[0], "PostData.php", totalForm(ids[round], "New" + ids[round], 1000 + round)).rfind("200 Done:", 0),
        0u);
    confirmed[ids[round]] = 1000 + round;
    EXPECT_EQ(snapshot(ports[1], ids, 3), reference(ids, 3)) << "round " << round;
  }
  expectBests(ports[1], confirmed);
  size_t fills =
      countInLog(0, "ranks: filling Redis from the store") + countInLog(1, "ranks: filling Redis from the store");
  EXPECT_EQ(fills, 1u) << "only the first start fills";
  EXPECT_EQ(countInLog(0, "missed Redis") + countInLog(1, "missed Redis"), 0u);
}

TEST_F(Scale, OneProcessFillsAnEmptyRedisAndAFilledOneIsNotRebuilt) {
  uint16_t port = startFilled(1)[0];
  auto ids = playerIds(300);
  for (size_t i = 0; i < ids.size(); ++i)
    ASSERT_EQ(
        form(port, "PostData.php", totalForm(ids[i], "P" + ids[i], static_cast<int64_t>(i % 37))).rfind("200 Done:", 0),
        0u);
  stopProcess(0);
  std::string expected = reference(ids, 0);

  // Two processes meet an empty Redis over a filled store at the same moment.
  RedisInstance::shared().flushAll();
  processes.resize(3);  // no resize while both start
  std::string secondFailed;
  std::thread second([&] {
    try {
      startProcess(2);
    } catch (const std::exception& e) {
      secondFailed = e.what();
    }
  });
  startProcess(1);
  second.join();
  ASSERT_EQ(secondFailed, "");
  waitForLog(1, "ranks: Redis is filled; answering from it");
  waitForLog(2, "ranks: Redis is filled; answering from it");
  EXPECT_EQ(countInLog(1, "ranks: filling Redis from the store") + countInLog(2, "ranks: filling Redis from the store"),
            1u);
  EXPECT_EQ(
      countInLog(1, "ranks: Redis filled with 300 players") + countInLog(2, "ranks: Redis filled with 300 players"),
      1u);
  EXPECT_EQ(snapshot(processes[1]->port, ids, 0), expected);
  stopProcess(1);
  stopProcess(2);

  // A restart over the filled Redis serves from it at once, with no fill.
  startProcess(3);
  EXPECT_EQ(countInLog(3, "ranks: Redis is filled; answering from it"), 1u);
  EXPECT_EQ(snapshot(processes[3]->port, ids, 0), expected);
  EXPECT_EQ(countInLog(3, "filling"), 0u);
}

TEST_F(Scale, WithRedisOutOfReachPostsAreStoredAndTheStoreAnswers) {
  ServerConfig cfg = pg.config();
  cfg.leaderboard.ranks.target = "redis://127.0.0.1:" + std::to_string(freePort());  // nobody listens
  Server alone(cfg);
  alone.start();
  auto ids = playerIds(40);
  auto confirmed = postAll({alone.port(), alone.port()}, ids, 60, 3);
  EXPECT_EQ(snapshot(alone.port(), ids, 3), reference(ids, 3));
  expectBests(alone.port(), confirmed);
  alone.stop();
  EXPECT_TRUE(pg.waitForLog("answering from the store"));
}

TEST_F(Scale, APasswordedRedisIsUsedWithThePasswordFromTheEnvironmentOnly) {
  auto locked = RedisInstance::withPassword("s3cret-for-tests");
  auto ids = playerIds(20);
  for (const char* password : {"wrong", "s3cret-for-tests"}) {
    ::setenv("TC_REDIS_PASSWORD", password, 1);
    ServerConfig cfg = pg.config();
    cfg.leaderboard.ranks.target = locked->url();
    Server server(cfg);
    server.start();
    if (std::string(password) != "wrong") {
      EXPECT_TRUE(pg.waitForLog("ranks: Redis is filled; answering from it"));
    }
    postAll({server.port()}, ids, 30, 4);
    EXPECT_EQ(snapshot(server.port(), ids, 0), reference(ids, 0)) << password;
    server.stop();
    ::unsetenv("TC_REDIS_PASSWORD");
  }
  // The wrong one answered from the store; the right one filled Redis and answered from it.
  auto log = pg.log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("ranks: redis:") != std::string::npos; }));
  EXPECT_TRUE(pg.waitForLog("ranks: Redis filled with"));
  for (const auto& line : log) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

}  // namespace
}  // namespace tc::server::test
