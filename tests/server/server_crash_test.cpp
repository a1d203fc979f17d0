// The server program killed (SIGKILL) at random moments under a stream of posts, many times
// over on one store: after every restart each post that was answered "Done" is there.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "test_http.h"

namespace tc::server::test {
namespace {

// Kills per run: fewer under AddressSanitizer, where every start of the program is slower.
#ifdef __SANITIZE_ADDRESS__
constexpr int kRounds = 40;
#else
constexpr int kRounds = 150;
#endif

constexpr int kWriters = 4;

struct Writer {
  std::string id;
  int level = 0;
  int64_t confirmedTotal = 0;  // the highest total and level score answered "Done"
  int64_t confirmedLevel = 0;
  int64_t next = 1;
};

// The server on `db`, its port once it listens (0 when it never said so).
uint16_t startServer(ChildProcess& server) {
  const std::string first = server.readLine();
  if (first.rfind("listening on 127.0.0.1:", 0) != 0) return 0;
  return static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
}

// The stored total and the level's best of a player, read through the server.
std::pair<int64_t, int64_t> storedOf(uint16_t port, const Writer& w) {
  const auto reply = post(port, "/GetLoadData.php", "table=user&facebookID=" + w.id);
  const auto record = nlohmann::json::parse(reply.body, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return {0, 0};
  int64_t level = 0;
  for (const auto& l : record.value("levels", nlohmann::json::array()))
    if (l.value("level", 0) == w.level) level = l.value("score", int64_t{0});
  return {record.value("score", int64_t{0}), level};
}

}  // namespace

TEST(ServerCrash, EveryPostAnsweredDoneSurvivesAKillAndARestart) {
  const std::string dir = makeTempDir();
  const std::string db = dir + "/board.db";
  std::mt19937 rng(20261224);  // the same kill moments every run
  std::uniform_int_distribution<int> killAfterMs(20, 250);
  std::vector<Writer> writers(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers[static_cast<size_t>(w)].id = "crash" + std::to_string(w);
    writers[static_cast<size_t>(w)].level = w + 1;
  }
  int answered = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess server(
        {TC_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--db", db, "--post-limit", "0", "--threads", "4"},
        {.stderrTo = ChildOptions::Stderr::Discard});
    const uint16_t port = startServer(server);
    ASSERT_NE(port, 0);
    // What the kill before left: every confirmed post, and at most the one in flight beyond it.
    for (Writer& w : writers) {
      const auto [total, level] = storedOf(port, w);
      EXPECT_GE(total, w.confirmedTotal) << w.id;
      EXPECT_GE(level, w.confirmedLevel) << w.id;
      EXPECT_LE(total, w.next) << w.id;
      w.next = std::max({w.next, total, level}) + 1;
    }

    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (Writer& w : writers)
      threads.emplace_back([&w, &done, port] {
        for (;; ++w.next) {
          try {
            auto total = post(port, "/PostData.php", formBody(totalForm(w.id, "Crash", w.next)));
            if (total.status != 200 || total.body.rfind("Done:", 0) != 0) return;
            w.confirmedTotal = w.next;
            ++done;
            auto level = post(port, "/PostLevelScore.php", formBody(levelForm(w.id, "Crash", w.level, w.next)));
            if (level.status != 200 || level.body.rfind("Done", 0) != 0) return;
            w.confirmedLevel = w.next;
            ++done;
          } catch (const std::exception&) {
            return;  // the server is gone
          }
        }
      });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
    server.signal(SIGKILL);
    server.wait();
    for (auto& t : threads) t.join();
    answered += done;
  }
  // The last kill's posts, read by one more start.
  ChildProcess server({TC_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--db", db},
                      {.stderrTo = ChildOptions::Stderr::Discard});
  const uint16_t port = startServer(server);
  ASSERT_NE(port, 0);
  for (const Writer& w : writers) {
    const auto [total, level] = storedOf(port, w);
    EXPECT_GE(total, w.confirmedTotal) << w.id;
    EXPECT_GE(level, w.confirmedLevel) << w.id;
  }
  std::printf("%d kills, %d posts answered Done between them\n", kRounds, answered);
  EXPECT_GE(answered, kRounds * 20) << "too few posts were answered between the kills to tell anything";
  server.signal(SIGTERM);
  server.wait();
  removeTree(dir);
}

}  // namespace tc::server::test
