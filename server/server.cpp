/*
 * Starts, runs and stops the HTTP server. start() opens the store, the workers and the listeners,
 * then gives each event loop a thread of its own. accept() turns each connection into a session on
 * one loop and enters it in a table under sessionsMutex_, which also guards the connection counts;
 * forget() takes it out again. stop() closes listeners and sessions, lets the loops run dry and
 * joins their threads, and only then destroys what requests were using.
 */
#include "server/server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <stdexcept>

namespace tc::server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// A configured length wins. Otherwise a caller's own sink gets 0, so it is called in line, while a
// file or stderr gets a queue of 65536 lines.
size_t logQueue(const ServerConfig& config) {
  if (config.logQueueLines != ServerConfig::kLogQueueDefault) return config.logQueueLines;
  return config.logSink ? 0 : 65536;
}

// A sink given in the config takes precedence over a log file. With neither, the sink stays empty
// and RequestLog writes to stderr.
std::shared_ptr<LogFile> openLogFile(const ServerConfig& config) {
  if (config.logSink || config.logFile.empty()) return nullptr;
  return std::make_shared<LogFile>(config.logFile);
}

RequestLog::Sink logSink(const ServerConfig& config, const std::shared_ptr<LogFile>& file) {
  if (config.logSink || !file) return config.logSink;
  return [file](std::string_view lines) { file->write(lines); };
}

// Connections the metrics listener holds at most: scrapers and health checks, never players.
constexpr size_t kMetricsConnectionsMax = 64;

// An unknown core count, reported as 0, gives 2 threads; 8 cores give 8 and 64 give 16.
int threadCount(const ServerConfig& config) {
  if (config.threads > 0) return config.threads;
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 2u, 16u));
}

// Each step runs only if the one before succeeded, so ec still holds the first failure when it is
// reported. Returns the port really bound, which differs from the one asked for when that is 0.
uint16_t listen(std::optional<tcp::acceptor>& acceptor, net::io_context& ioc, const std::string& host, uint16_t port,
                const char* option) {
  boost::system::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) throw std::runtime_error(std::string(option) + " needs an IP address, not \"" + host + "\"");
  tcp::endpoint endpoint(address, port);
  acceptor.emplace(net::make_strand(ioc));
  acceptor->open(endpoint.protocol(), ec);
  if (!ec) acceptor->set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  return acceptor->local_endpoint().port();
}

}  // namespace

// logFile_ and log_ are built from config_, and log_ from logFile_ too, so the members must stay
// declared in this order.
Server::Server(ServerConfig config)
    : config_(std::move(config)), logFile_(openLogFile(config_)), log_(logSink(config_, logFile_), logQueue(config_)) {}

void Server::reopenLog() {
  if (!logFile_) return;
  // What was logged before the signal goes to the file it was meant for.
  log_.flush();
  std::string problem;
  if (!logFile_->reopen(problem))
    log_.note("log: cannot open " + logFile_->path() + " again (" + problem +
              "); still writing to the file open before");
}

Server::~Server() { stop(); }

void Server::start() {
  if (started_) throw std::runtime_error("server already started");
  const std::string& base = config_.base;
  // "/" alone passes, being both first and last character; "leaderboard/" and "/a//b/" throw.
  if (base.empty() || base.front() != '/' || base.back() != '/' || base.find("//") != std::string::npos ||
      base.find_first_of("?#% ") != std::string::npos)
    throw std::runtime_error("--base must start and end with '/', e.g. / or /leaderboard/");

  int threads = threadCount(config_);
  config_.leaderboard.ranks.connections = threads;
  leaderboard_ = std::make_unique<Leaderboard>(openStorage(config_.db, threads), config_.leaderboard, log_);
  // The board is loaded before any listener opens, so no request meets an empty one.
  leaderboard_->load();
  startProver();
  // A few threads do: account requests are a few a session; each waits a lookup or a commit.
  int workerThreads = std::clamp(threads / 2, 2, 8);
  workers_ = std::make_unique<StoreWorkers>(workerThreads, 4096);
  leaderboard_->setWorkers(workers_.get());
  // The event loops ask the accounts too (whether a post's id has one), so one connection each.
  startAccounts(workerThreads + threads);

  for (int i = 0; i < threads; ++i) {
    loops_.push_back(std::make_unique<net::io_context>(1));
    // The guard keeps run() from returning while a loop has no connection yet; stop() drops it.
    keepRunning_.push_back(net::make_work_guard(*loops_.back()));
  }
  // The system queues connections from here on, but none is handled until the first loop's thread
  // runs.
  boundPort_ = listen(acceptor_, *loops_.front(), config_.host, config_.port, "--listen");
  if (!config_.metricsHost.empty()) {
    metricsLoop_ = std::make_unique<net::io_context>(1);
    keepRunning_.push_back(net::make_work_guard(*metricsLoop_));
    boundMetricsPort_ =
        listen(metricsAcceptor_, *metricsLoop_, config_.metricsHost, config_.metricsPort, "--metrics-listen");
  }
  // Set only once the listeners are open; before that stop() returns at once.
  started_ = true;

  log_.note("listening on " + config_.host + ":" + std::to_string(boundPort_) + " with " +
            std::to_string(leaderboard_->playerCount()) + " players");
  if (metricsAcceptor_) {
    log_.note("metrics on " + config_.metricsHost + ":" + std::to_string(boundMetricsPort_));
    accept(*metricsAcceptor_, true);
  }
  accept(*acceptor_, false);
  // The lambda refers to the element inside loops_, so the vector must not grow or shrink while
  // these threads run.
  for (auto& loop : loops_) threads_.emplace_back([&loop] { loop->run(); });
  if (metricsLoop_) threads_.emplace_back([this] { metricsLoop_->run(); });
  // Whoever started the program reads its start-up lines before it says it is listening.
  log_.flush();
}

void Server::accept(tcp::acceptor& acceptor, bool metricsOnly) {
  // Each new connection goes to the next loop in turn; the metrics listener's to its own.
  net::io_context& loop = metricsOnly ? *metricsLoop_ : *loops_[nextLoop_++ % loops_.size()];
  // The handler runs on the acceptor's strand, although the new socket belongs to the chosen loop.
  // It calls accept() again at its end, so one accept is pending per listener.
  acceptor.async_accept(
      net::make_strand(loop), [this, &acceptor, metricsOnly](boost::system::error_code ec, tcp::socket socket) {
        if (ec || stopping_) return;  // closed: stop() is under way
        std::shared_ptr<HttpSession> session;
        {
          boost::system::error_code peerError;
          auto peer = socket.remote_endpoint(peerError);
          std::string address = peerError ? std::string() : peer.address().to_string();
          std::lock_guard lock(sessionsMutex_);
          // The metrics listener has a limit of its own: a health check still gets in when the
          // public connections are used up.
          bool full = metricsOnly ? metricsSessions_ >= kMetricsConnectionsMax
                                  : publicSessions_ >= config_.maxConnections || perAddress_[address] >= addressShare();
          SessionHost& host = *this;
          session = std::make_shared<HttpSession>(std::move(socket), host, !full, metricsOnly);
          if (full) {
            // Looking up the address made an entry with count 0 if it had none; erasing it keeps
            // the map to addresses with open connections.
            if (!metricsOnly && perAddress_[address] == 0) perAddress_.erase(address);
            session->refuse();
            session.reset();
          } else {
            // The table's reference is weak and does not keep the session alive; the raw pointer
            // serves forget() as the key.
            sessions_.emplace(session.get(), OpenSession{session, address, metricsOnly});
            if (metricsOnly) {
              ++metricsSessions_;
            } else {
              ++publicSessions_;
              ++perAddress_[address];
            }
          }
        }
        // Called after sessionsMutex_ is released, because forget() locks it as well.
        if (session) session->run();
        accept(acceptor, metricsOnly);
      });
}

void Server::forget(HttpSession* session) {
  std::lock_guard lock(sessionsMutex_);
  auto it = sessions_.find(session);
  // A session that was refused was never entered, so the counts stay as they are; the same holds
  // for a second call.
  if (it == sessions_.end()) return;
  if (it->second.metrics) {
    --metricsSessions_;
  } else {
    --publicSessions_;
    auto count = perAddress_.find(it->second.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
  }
  sessions_.erase(it);
}

// Without a setting one address may hold a quarter of all connections: 250 of 1000, and at least 1
// when the quarter rounds down to 0.
size_t Server::addressShare() const {
  if (config_.maxConnectionsPerAddress > 0) return config_.maxConnectionsPerAddress;
  return std::max<size_t>(1, config_.maxConnections / 4);
}

std::string Server::metricsText() {
  return metrics_.render({leaderboard_->playerCount(), openConnections(), log_.dropped()});
}

// Counts public connections only, not those of the metrics listener.
size_t Server::openConnections() const {
  std::lock_guard lock(sessionsMutex_);
  return publicSessions_;
}

// The exchange lets one caller through; a later one returns at once without waiting for the end.
// It joins the loops' threads, so it must not be called from one of them.
void Server::stop() {
  if (!started_ || stopping_.exchange(true)) return;
  // An acceptor may not be used from two threads at once, so the close is posted to its strand,
  // where the accept handler runs too.
  net::post(acceptor_->get_executor(), [this] {
    boost::system::error_code ec;
    acceptor_->close(ec);
  });
  if (metricsAcceptor_) {
    net::post(metricsAcceptor_->get_executor(), [this] {
      boost::system::error_code ec;
      metricsAcceptor_->close(ec);
    });
  }
  // Strong references are collected under the lock and stopped outside it, since a session that
  // ends calls for the same mutex in forget().
  std::vector<std::shared_ptr<HttpSession>> live;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto& [ptr, open] : sessions_)
      if (auto s = open.session.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->stop();
  live.clear();
  // Without the guards each run() returns as soon as its loop has no work left.
  keepRunning_.clear();
  // The threads end once the last connection has closed; every reply
  // written by then was committed before it was sent.
  for (auto& t : threads_) t.join();
  threads_.clear();
  // The acceptors go before the loops, whose services their sockets are registered with.
  acceptor_.reset();
  metricsAcceptor_.reset();
  loops_.clear();
  metricsLoop_.reset();
  // Every job that a request queued has answered by now (its connection kept the loops running).
  prover_.reset();  // answers the games still being proved, into the leaderboard
  workers_.reset();
  leaderboard_.reset();
  accounts_.reset();
  log_.note("stopped");
  log_.flush();
}

}  // namespace tc::server
