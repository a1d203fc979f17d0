#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pg_instance.h"
#include "server/server.h"
#include "test_http.h"

namespace tc::server::test {

// A server on a free loopback port over a fresh store: a SQLite file in a
// temporary folder, or the shared test PostgreSQL with its tables dropped.
class ServerFixture {
 public:
  // Returns false (and says why in `skip`) when the backend is not available.
  bool open(const std::string& backend, std::string& skip) {
    if (backend == "postgres") {
      if (PgInstance::binDir().empty()) {
        skip = "no PostgreSQL binaries under /usr/lib/postgresql: PostgreSQL storage not tested";
        return false;
      }
      PgInstance::shared().dropTables();
      db = PgInstance::shared().url();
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

  std::string dir;
  std::string db;
  std::string base = "/";
  std::unique_ptr<Server> server;
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace tc::server::test
