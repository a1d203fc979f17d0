// The tumblecrate-server program itself: command line errors, and a SIGTERM
// in the middle of a stream of posts loses nothing that was confirmed.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "child_process.h"
#include "server_fixture.h"

namespace tc::server::test {
namespace {

// The server program with these arguments; its stderr (the request log) is
// dropped unless asked for.
struct Program : ChildProcess {
  explicit Program(std::vector<std::string> args, bool quietStderr = true)
      : ChildProcess(withProgram(std::move(args)),
                     {.stderrTo = quietStderr ? ChildOptions::Stderr::Discard : ChildOptions::Stderr::Keep}) {}
  static std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), TC_SERVER_PROGRAM);
    return args;
  }
};

TEST(Program, RefusesBadArgumentsAndAStoreItCannotOpen) {
  EXPECT_EQ(Program({"--listen", "nowhere"}).wait(), 2);
  EXPECT_EQ(Program({"--frobnicate", "1"}).wait(), 2);
  EXPECT_EQ(Program({"--db", "/nonexistent-dir/x/board.db", "--listen", "127.0.0.1:0"}).wait(), 1);
  EXPECT_EQ(Program({"--base", "lb", "--listen", "127.0.0.1:0"}).wait(), 1);
  EXPECT_EQ(Program({"--rank", "redis://127.0.0.1"}).wait(), 2);
  {
    // Shared ranks need a store that several processes can share.
    std::string dir = makeTempDir();
    EXPECT_EQ(
        Program({"--rank", "redis://127.0.0.1:6379", "--db", dir + "/board.db", "--listen", "127.0.0.1:0"}).wait(), 1);
    removeTree(dir);
  }
  Program help({"--help"});
  EXPECT_NE(help.readLine().find("Usage: tumblecrate-server"), std::string::npos);
  EXPECT_EQ(help.wait(), 0);
}

TEST(Program, EveryConfirmedPostSurvivesSigtermAndKill) {
  // SIGTERM stops it cleanly; SIGKILL ends it mid-commit, with posts waiting for their group.
  for (int sig : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sig);
    std::string dir = makeTempDir();
    std::string db = dir + "/board.db";
    Program server({"--listen", "127.0.0.1:0", "--db", db, "--post-limit", "0", "--threads", "4"});
    std::string first = server.readLine();
    ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
    uint16_t port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));

    // Each writer raises its own player's total until the server goes away.
    constexpr int kWriters = 6;
    std::vector<int64_t> confirmed(kWriters, -1);
    std::atomic<int> posts{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        for (int64_t score = 1;; ++score) {
          try {
            auto reply =
                post(port, "/PostData.php", formBody(totalForm(std::string("p") + std::to_string(w), "W", score)));
            if (reply.status != 200 || reply.body.rfind("Done:", 0) != 0) return;
            confirmed[w] = score;
            ++posts;
          } catch (const std::exception&) {
            return;  // the server stopped
          }
        }
      });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (posts < 60 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(posts, 60) << "the server stopped confirming posts before the signal";
    server.signal(sig);
    EXPECT_EQ(server.wait(), sig == SIGTERM ? 0 : 128 + SIGKILL);
    for (auto& t : writers) t.join();

    ServerConfig cfg;
    cfg.port = 0;
    cfg.db = db;
    cfg.logSink = [](std::string_view) {};
    Server again(cfg);
    again.start();
    for (int w = 0; w < kWriters; ++w) {
      ASSERT_GT(confirmed[w], 0);
      auto reply = post(again.port(), "/GetLoadData.php", "table=user&facebookID=p" + std::to_string(w));
      // A post whose reply never arrived may or may not be stored; a confirmed one must be.
      auto record = nlohmann::json::parse(reply.body);
      EXPECT_GE(record["score"].get<int64_t>(), confirmed[w]) << "writer " << w;
      EXPECT_LE(record["score"].get<int64_t>(), confirmed[w] + 1) << "writer " << w;
    }
    again.stop();
    removeTree(dir);
  }
}

// A store that cannot commit (here a file-size limit stands in for a full disk) makes /healthz
// answer 503 with the store's reason, so a load balancer takes the process out; once writes go
// through again, it answers 200. Nothing confirmed is lost meanwhile.
TEST(Program, HealthSaysTheStoreCannotCommitWhileItCannotAndRecovers) {
  std::string dir = makeTempDir();
  std::string db = dir + "/board.db";
  // SIGXFSZ ignored, so a write past the limit fails instead of ending the program.
  ChildProcess server({"/bin/bash", "-c", "trap '' XFSZ; ulimit -S -f 400; exec \"$0\" \"$@\"", TC_SERVER_PROGRAM,
                       "--listen", "127.0.0.1:0", "--db", db, "--post-limit", "0", "--threads", "2"},
                      {.stderrTo = ChildOptions::Stderr::Discard});
  std::string first = server.readLine();
  ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
  uint16_t port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
  ASSERT_EQ(get(port, "/healthz").status, 200u);

  // New players with long avatars, until both of the store's files are at the limit and posts
  // fail for good (while only the log is full, a checkpoint makes room for a while).
  const std::string avatar = "https://pics.example/" + std::string(900, 'a') + ".png";
  std::vector<std::string> confirmed;
  HttpReply refused;
  int failedInARow = 0;
  for (int i = 0; i < 20000 && failedInARow < 20; ++i) {
    Fields f = totalForm("full" + std::to_string(i), "Filler", i);
    for (auto& [k, v] : f)
      if (k == "avatar") v = avatar;
    HttpReply r = post(port, "/PostData.php", formBody(f));
    if (r.status == 200) {
      confirmed.push_back("full" + std::to_string(i));
      failedInARow = 0;
    } else {
      refused = r;
      ++failedInARow;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for the checkpointer to try
    }
  }
  ASSERT_EQ(failedInARow, 20) << "the store never filled up";
  EXPECT_EQ(refused.status, 503u) << refused.body;
  HttpReply health = get(port, "/healthz");
  EXPECT_EQ(health.status, 503u) << health.body;
  EXPECT_EQ(health.body.rfind("Error: the store cannot commit: ", 0), 0u) << health.body;
  EXPECT_EQ(std::count(health.body.begin(), health.body.end(), '\n'), 0) << health.body;
  // Still 503 a while after, with no post since, as a post would still fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  HttpReply later = get(port, "/healthz");
  EXPECT_EQ(later.status, 503u) << later.body;
  // A post tried now (as big as the ones that filled the store) and the health after it agree: a
  // checkpoint may have made room for one more row, and then the health says so too.
  Fields triedForm = totalForm("tried", "Tried", 5);
  for (auto& [k, v] : triedForm)
    if (k == "avatar") v = avatar;
  HttpReply tried = post(port, "/PostData.php", formBody(triedForm));
  HttpReply afterTry = get(port, "/healthz");
  EXPECT_EQ(afterTry.status, tried.status == 200u ? 200u : 503u)
      << "/healthz said " << afterTry.body << ", a post got " << tried.body;

  // The disk has room again: the next post goes through, and the health with it.
  ASSERT_EQ(std::system(("prlimit --pid " + std::to_string(server.pid()) + " --fsize=unlimited").c_str()), 0);
  EXPECT_EQ(post(port, "/PostData.php", formBody(totalForm("after", "After", 5))).status, 200u);
  EXPECT_EQ(get(port, "/healthz").status, 200u);
  for (size_t i = 0; i < confirmed.size(); i += confirmed.size() / 10 + 1)
    EXPECT_NE(post(port, "/GetLoadData.php", "table=user&facebookID=" + confirmed[i]).body, "null") << confirmed[i];
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
  removeTree(dir);
}

// SIGHUP is what log rotation sends: the log file is opened again under its name, and nothing
// else changes. SIGTERM still stops the program cleanly.
TEST(Program, SighupReopensTheLogFileAndOtherwiseChangesNothing) {
  std::string dir = makeTempDir();
  std::string db = dir + "/board.db", logFile = dir + "/server.log";
  for (bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with a log file" : "logging to stderr");
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", db, "--post-limit", "0"};
    if (withFile) args.insert(args.end(), {"--log-file", logFile});
    Program server(args);
    std::string first = server.readLine();
    ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
    uint16_t port = static_cast<uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
    ASSERT_EQ(post(port, "/PostData.php", formBody(totalForm("p1", "Ann", 10))).status, 200u);

    if (withFile) {
      ASSERT_EQ(std::rename(logFile.c_str(), (logFile + ".1").c_str()), 0);
    }
    server.signal(SIGHUP);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The signal is handled on the program's own time: the file is there again once it was.
    while (withFile && !std::filesystem::exists(logFile) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Still serving, from the same store.
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      try {
        answered =
            post(port, "/GetMyRank.php", "table=user&facebookID=p1").body == "1;Ann;https://pics.example/p1.png;10";
      } catch (const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    EXPECT_TRUE(answered) << "the program did not survive SIGHUP";
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    // A clean stop leaves no log of the store behind.
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
    if (withFile) {
      auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      };
      std::string before = read(logFile + ".1"), after = read(logFile);
      EXPECT_NE(before.find("POST /PostData.php 200"), std::string::npos) << before;
      EXPECT_EQ(before.find("GetMyRank"), std::string::npos) << before;
      EXPECT_NE(after.find("POST /GetMyRank.php 200"), std::string::npos) << after;
      EXPECT_NE(after.find("stopped"), std::string::npos) << after;
    }
  }
  // A log file that cannot be opened stops the start, saying why.
  Program refused({"--listen", "127.0.0.1:0", "--db", db, "--log-file", dir + "/no/such/dir/server.log"}, false);
  EXPECT_EQ(refused.wait(), 1);
  removeTree(dir);
}

}  // namespace
}  // namespace tc::server::test
