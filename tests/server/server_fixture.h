#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pg_instance.h"
#include "server/server.h"
#include "test_http.h"
#include "test_process.h"

namespace tc::server::test {

// A server on a free loopback port over a fresh store: a SQLite file in a
// temporary folder, or the shared test PostgreSQL with its tables dropped
// ("postgres"), with the world order in the shared test Redis ("redis").
class ServerFixture {
 public:
  // Returns false (and says why in `skip`) when the backend is not available;
  // in CI a missing service throws instead, so it fails loudly.
  bool open(const std::string& backend, std::string& skip) {
    if (backend == "postgres" || backend == "redis") {
      if (PgInstance::binDir().empty())
        return missing("no PostgreSQL binaries under /usr/lib/postgresql: PostgreSQL storage not tested", skip);
      if (backend == "redis" && RedisInstance::binary().empty())
        return missing("no redis-server installed: Redis ranks not tested", skip);
      PgInstance::shared().dropTables();
      db = PgInstance::shared().url();
      if (backend == "redis") {
        RedisInstance::shared().flushAll();
        rank = RedisInstance::shared().url();
      }
    } else {
      dir = makeTempDir();
      db = dir + "/board.db";
    }
    return true;
  }

  ~ServerFixture() {
    server.reset();
    if (!dir.empty()) removeTree(dir);
  }

  ServerConfig config() {
    ServerConfig cfg;
    cfg.port = 0;
    cfg.db = db;
    cfg.threads = 4;
    cfg.leaderboard.postsPerMinute = 0;
    cfg.leaderboard.ranks.target = rank;
    cfg.logSink = [this](std::string_view line) {
      std::lock_guard lock(logMutex);
      logLines.emplace_back(line);
    };
    return cfg;
  }

  void start() { start(config()); }
  void start(const ServerConfig& cfg) {
    server = std::make_unique<Server>(cfg);
    server->start();
    base = cfg.base;
    if (!cfg.leaderboard.ranks.target.empty()) waitForLog("ranks: Redis is filled; answering from it");
  }

  // Waits (at most 20 s) for a log line that contains `text`.
  bool waitForLog(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& line : log())
        if (line.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no log line with \"" << text << "\"";
    return false;
  }
  void restart() {
    server->stop();
    server.reset();
    start();
  }

  HttpReply call(const std::string& endpoint, const Fields& fields) {
    return post(server->port(), base + endpoint, formBody(fields));
  }

  std::vector<std::string> log() {
    std::lock_guard lock(logMutex);
    return logLines;
  }

  static bool missing(const std::string& why, std::string& skip) {
    if (inCi()) throw std::runtime_error(why + " (CI must test it: install it with scripts/install-deps.sh)");
    skip = why;
    return false;
  }

  std::string dir;
  std::string db;
  std::string rank;
  std::string base = "/";
  std::unique_ptr<Server> server;
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace tc::server::test
