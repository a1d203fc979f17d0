#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <string>

#include "server/accounts.h"
#include "server/leaderboard.h"
#include "server/metrics.h"
#include "server/request_log.h"
#include "server/server_config.h"
#include "server/store_workers.h"

namespace tc::server {

class HttpSession;

// What a connection needs from the server that owns it.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual const ServerConfig& config() const = 0;
  virtual Leaderboard& leaderboard() = 0;
  virtual Accounts& accounts() = 0;
  virtual RequestLog& log() = 0;
  virtual void forget(HttpSession* session) = 0;
  virtual bool stopping() const = 0;
  virtual Metrics& metrics() = 0;
  // Where the store's work that waits runs, off the event loops.
  virtual StoreWorkers& workers() = 0;
  virtual std::string metricsText() = 0;
};

// One client connection: read a request, answer it, repeat while the client
// keeps the connection alive. All of it runs on the connection's strand.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // metricsOnly: a connection to the separate metrics listener, which serves
  // /metrics and /healthz and nothing else.
  HttpSession(boost::asio::ip::tcp::socket&& socket, SessionHost& host, bool registered, bool metricsOnly = false);
  ~HttpSession();

  void run();
  // Answers 503 and closes: the server is at its connection limit.
  void refuse();
  // Finishes the request in progress, then closes; closes at once when idle.
  void stop();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void readNext();
  void onHeader(boost::beast::error_code ec);
  void readBody();
  size_t headerBytes() const;
  void onRead(boost::beast::error_code ec);
  // Empty when the reply comes later through reply().
  std::optional<Response> answer(const std::shared_ptr<Request>& request);
  Response internalError(const std::exception& e, unsigned version);
  // /healthz: whether the store commits, answered later (a probe write may be needed).
  void answerHealth(const std::shared_ptr<Request>& request);
  void reply(const Request& req, Response res, const std::string& playerId);
  void reply(const Request& req, Reply r);
  void sendShared(const Request& req, const std::shared_ptr<const SharedReply>& shared, const std::string& playerId);
  void send(Response response, bool keepAlive, std::string_view method, std::string_view path,
            const std::string& playerId);
  void onWrite(bool keepAlive, boost::beast::error_code ec);
  void lingerThenClose();
  void drainSome(size_t dropped);
  void close();

  boost::beast::tcp_stream stream_;
  SessionHost& host_;
  bool registered_;
  bool metricsOnly_;
  std::string peer_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<Response> pending_;
  std::shared_ptr<boost::beast::http::response<boost::beast::http::empty_body>> interim_;
  std::chrono::steady_clock::time_point started_;
  bool reading_ = false;
  bool stopping_ = false;
  bool draining_ = false;  // the last answer has gone; what still comes is dropped
  std::unique_ptr<std::array<char, 2048>> drain_;
};

}  // namespace tc::server
