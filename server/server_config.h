#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/accounts.h"
#include "server/leaderboard.h"
#include "server/request_log.h"
#include "server/score_proof.h"

namespace tc::server {

struct ServerConfig {
  std::string host = "127.0.0.1";  // loopback unless told otherwise
  uint16_t port = 8080;            // 0 picks a free port; Server::port() tells which
  // A second listener for /metrics alone; empty: /metrics is served on the first one.
  std::string metricsHost;
  uint16_t metricsPort = 0;  // 0 picks a free port; Server::metricsPort() tells which
  std::string db = "tumblecrate.db";
  std::string base = "/";  // starts and ends with '/'
  std::string webDir;      // the web build served at /play/; empty: no page
  int threads = 0;         // 0: one per core, at most 16
  size_t maxConnections = 1024;
  // Open connections one client address may hold; 0: a quarter of maxConnections (at least 1),
  // so slow clients from one address leave the rest of the cap to everyone else.
  size_t maxConnectionsPerAddress = 0;
  size_t headerLimit = 8 * 1024;
  size_t bodyLimit = 516 * 1024;  // the longest friends list plus the other fields
  // A whole request must arrive within this time, counted from when the
  // connection starts waiting for it; slow senders and idle keep-alives are cut.
  std::chrono::milliseconds requestTimeout{15000};
  std::chrono::milliseconds writeTimeout{10000};
  LeaderboardOptions leaderboard;
  AccountOptions accounts;   // avatarDir empty: the pictures the build drew
  ProofOptions proof;        // levelsDir empty: the levels the build ships
  RequestLog::Sink logSink;  // empty: logFile, or stderr
  std::string logFile;       // appended to; opened again by Server::reopenLog() (SIGHUP)
  // Log lines waiting for the log's writer thread at most; past that a line is dropped and
  // counted. 0: each line goes to the sink on the request's own thread. The default queues
  // stderr's lines (65,536 of them) and calls a sink of your own in line, so a test reads the
  // lines at once.
  static constexpr size_t kLogQueueDefault = static_cast<size_t>(-1);
  size_t logQueueLines = kLogQueueDefault;
};

}  // namespace tc::server
