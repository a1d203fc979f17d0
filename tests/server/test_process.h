#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace tc::server::test {

// A loopback TCP port that was free a moment ago.
uint16_t freePort();

// Forks and runs argv (argv[0] a full path) with stdout and stderr appended
// to logFile, as `user` when we are root and one is named. The child dies
// with the test program.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile, const std::string& user = "");

// SIGTERM, then SIGKILL if it has not ended within a few seconds; reaps it.
void stopProcess(pid_t pid);

// True when the suite runs in CI, where a missing service is a failure, not a skip.
bool inCi();

// A tumblecrate-server program started with these arguments on a free port
// (they name --listen 127.0.0.1:0), its stderr appended to logFile; port
// once it said "listening on". Killed if still running when it goes.
struct ServerProcess {
  ServerProcess(const std::vector<std::string>& args, const std::string& logFile);
  ChildProcess program;
  uint16_t port = 0;
};

// A throw-away redis-server on loopback, without persistence, started once
// per test program.
class RedisInstance {
 public:
  // The redis-server program, or "" when none is installed.
  static std::string binary();
  static RedisInstance& shared();
  // A separate one that asks for this password.
  static std::unique_ptr<RedisInstance> withPassword(const std::string& password);

  ~RedisInstance();
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }
  void flushAll();
  // Drops every client's connection, the data stays.
  void killClients();
  // Kills it and starts a new, empty one on the same port.
  void restartEmpty();

 private:
  explicit RedisInstance(std::string password = "");
  void start();

  std::string password_;
  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tc::server::test
