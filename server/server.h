#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http_session.h"
#include "server/leaderboard.h"
#include "server/metrics.h"
#include "server/request_log.h"
#include "server/server_config.h"

namespace tc::server {

// The leaderboard server. start() opens the store, loads the rank index,
// binds and serves on its own threads; stop() (or the destructor) stops
// accepting, lets every request in progress finish, then closes the store.
//
//   tc::server::ServerConfig cfg;
//   cfg.port = 0;
//   cfg.db = dir / "board.db";
//   tc::server::Server server(cfg);
//   server.start();
//   // http://127.0.0.1:<server.port()>/PostData.php ...
class Server : private SessionHost {
 public:
  explicit Server(ServerConfig config);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Throws std::runtime_error (bad base path, store cannot open, port taken).
  void start();
  void stop();

  // Opens the log file again under its name (log rotation); nothing without one.
  void reopenLog();

  uint16_t port() const { return boundPort_; }
  uint16_t metricsPort() const { return boundMetricsPort_; }
  size_t openConnections() const;

 private:
  const ServerConfig& config() const override { return config_; }
  Leaderboard& leaderboard() override { return *leaderboard_; }
  Accounts& accounts() override { return *accounts_; }
  RequestLog& log() override { return log_; }
  void forget(HttpSession* session) override;
  bool stopping() const override { return stopping_; }
  Metrics& metrics() override { return metrics_; }
  StoreWorkers& workers() override { return *workers_; }
  std::string metricsText() override;

  void accept(boost::asio::ip::tcp::acceptor& acceptor, bool metricsOnly);
  size_t addressShare() const;
  void startAccounts(int connections);  // in accounts_hook.cpp
  void startProver();                   // in accounts_hook.cpp

  ServerConfig config_;
  std::shared_ptr<LogFile> logFile_;  // before log_, which writes to it
  RequestLog log_;
  Metrics metrics_;
  std::unique_ptr<Leaderboard> leaderboard_;
  std::unique_ptr<Accounts> accounts_;
  std::unique_ptr<ScoreProver> prover_;    // after the leaderboard: it hands posts to it
  std::unique_ptr<StoreWorkers> workers_;  // account requests and health probes
  // One event loop per worker thread, each with its own connections: a request is read,
  // answered and written on one thread, with no hand-over between threads.
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  // The metrics listener's loop and thread: busy public connections never hold up a health check.
  std::unique_ptr<boost::asio::io_context> metricsLoop_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning_;
  std::atomic<size_t> nextLoop_{0};
  std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
  std::optional<boost::asio::ip::tcp::acceptor> metricsAcceptor_;
  std::vector<std::thread> threads_;
  uint16_t boundPort_ = 0;
  uint16_t boundMetricsPort_ = 0;
  std::atomic<bool> stopping_{false};
  bool started_ = false;

  struct OpenSession {
    std::weak_ptr<HttpSession> session;
    std::string address;
    bool metrics = false;  // on the metrics listener, which counts its own
  };
  mutable std::mutex sessionsMutex_;
  std::unordered_map<HttpSession*, OpenSession> sessions_;
  size_t publicSessions_ = 0;
  size_t metricsSessions_ = 0;
  std::unordered_map<std::string, size_t> perAddress_;  // open public connections by client address
};

}  // namespace tc::server
