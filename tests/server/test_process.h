#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The tumblecrate-server program run as a child: its stdout read line by
// line, stderr to /dev/null or appended to a file.
struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;

  explicit Program(std::vector<std::string> args, bool quietStderr = true, const std::string& stderrFile = "");
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  std::string readLine();
  // Exit code, or 128 + signal.
  int wait();
};

// A server program started on a free port; port() once it said "listening on".
struct ServerProcess {
  explicit ServerProcess(const std::vector<std::string>& args, const std::string& logFile);
  uint16_t port = 0;
  Program program;
};

// A throw-away redis-server on loopback, without persistence, started once
// per test program.
class RedisInstance {
 public:
  // The redis-server program, or "" when none is installed.
  static std::string binary();
  static RedisInstance& shared();

  ~RedisInstance();
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }
  // Runs one redis command (through redis-cli's protocol, by our own client).
  void flushAll();
  // Kills it and starts a new, empty one on the same port.
  void restartEmpty();

 private:
  RedisInstance();
  void start();

  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tc::server::test
