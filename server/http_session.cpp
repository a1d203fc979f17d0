#include "server/http_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/version.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http_reply.h"
#include "server/replies.h"
#include "server/web_files.h"

namespace tc::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

// prefix must be given in lower case, since only text is folded: "Application/X" matches
// "application/x", not the other way round.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

http::response<http::string_body> makeResponse(unsigned status, std::string_view contentType, std::string body,
                                               unsigned version) {
  return makeHttpResponse(status, contentType, std::move(body), version);
}

// Why the header's framing leaves the body's length in doubt (RFC 9112, 6.1 and 6.3), as the
// status and text to refuse it with; nothing when the body can be read safely. A server that
// guessed here could read part of a body as a request of its own.
std::optional<std::pair<unsigned, std::string>> framingProblem(const http::request_parser<http::string_body>& parser) {
  const auto& head = parser.get();
  std::vector<std::string> codings;
  bool anyCoding = false;
  for (const auto& field : head) {
    if (field.name() != http::field::transfer_encoding) continue;
    anyCoding = true;
    std::string_view value(field.value().data(), field.value().size());
    for (size_t pos = 0; pos <= value.size();) {
      size_t end = std::min(value.find(',', pos), value.size());
      std::string_view coding = value.substr(pos, end - pos);
      while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
      while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
      if (!coding.empty()) codings.emplace_back(coding);  // an empty list element is no coding
      pos = end + 1;
    }
  }
  if (!anyCoding) return std::nullopt;
  if (head.version() < 11) return std::make_pair(400u, std::string("an HTTP/1.0 request has no Transfer-Encoding"));
  if (head.find(http::field::content_length) != head.end())
    return std::make_pair(400u, std::string("Transfer-Encoding and Content-Length together"));
  auto isChunked = [](const std::string& c) { return beast::iequals(c, "chunked"); };
  if (codings.empty() || !isChunked(codings.back()))
    return std::make_pair(400u, std::string("the last Transfer-Encoding must be chunked"));
  for (size_t i = 0; i + 1 < codings.size(); ++i) {
    if (isChunked(codings[i]))
      return std::make_pair(400u, std::string("Transfer-Encoding must name chunked once, last"));
  }
  if (codings.size() > 1) return std::make_pair(501u, std::string("no Transfer-Encoding but chunked is implemented"));
  // The parser reads the body by its own reading of the field: both must see it chunked.
  if (!parser.chunked()) return std::make_pair(400u, std::string("a Transfer-Encoding this server cannot read"));
  return std::nullopt;
}

// The request's path without its query.
std::string_view pathOf(const http::request<http::string_body>& req) {
  // The view points into req, so it is good only while the request lives. Without a '?' find gives
  // npos and substr keeps the whole target; "/metrics?x=1" becomes "/metrics".
  std::string_view target(req.target().data(), req.target().size());
  return target.substr(0, target.find('?'));
}

}  // namespace

HttpSession::HttpSession(net::ip::tcp::socket&& socket, SessionHost& host, bool registered, bool metricsOnly)
    : stream_(std::move(socket)), host_(host), registered_(registered), metricsOnly_(metricsOnly) {
  beast::error_code ec;
  auto endpoint = stream_.socket().remote_endpoint(ec);
  // Kept in memory for the post limit only; never logged.
  if (!ec) peer_ = endpoint.address().to_string();
}

// Runs when the last handler lets go of the session, so forget() gets a pointer to an object being
// destroyed: fit as a key, not for calls. The host must outlive its sessions.
HttpSession::~HttpSession() {
  if (registered_) host_.forget(this);
}

void HttpSession::run() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readNext(); });
}

void HttpSession::refuse() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    // No request is read on this path, so onRead() never sets the start time that send()
    // subtracts.
    self->started_ = std::chrono::steady_clock::now();
    auto res = makeResponse(503, "text/plain; charset=utf-8", "Error: too many connections, try again later", 11);
    res.set(http::field::retry_after, "1");
    self->send(std::move(res), false, "-", "-", {});
  });
}

void HttpSession::stop() {
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    self->stopping_ = true;
    // A request that has started to arrive is still answered; an idle
    // keep-alive connection, or one whose answer has gone, has nothing to lose.
    if (self->draining_) return self->close();
    if (self->reading_ && self->parser_ && !self->parser_->got_some() && self->buffer_.size() == 0) self->close();
  });
}

void HttpSession::readNext() {
  if (stopping_ || host_.stopping()) return close();
  const auto& cfg = host_.config();
  // A parser takes one message, so each request gets a new one. buffer_ stays, as it may already
  // hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(cfg.headerLimit));
  parser_->body_limit(cfg.bodyLimit);
  // One deadline for the idle wait, header, 100-continue and body together: nothing sets it again
  // until the reply is written.
  stream_.expires_after(cfg.requestTimeout);
  reading_ = true;
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
}

void HttpSession::onHeader(beast::error_code ec) {
  if (ec) return onRead(ec);
  if (auto problem = framingProblem(*parser_)) {
    // Closed after the answer: the rest of what came is not read as a request.
    reading_ = false;
    started_ = std::chrono::steady_clock::now();
    const auto& head = parser_->get();
    unsigned version = head.version() < 11 ? 10 : 11;
    std::string_view target(head.target().data(), head.target().size());
    return send(makeResponse(problem->first, "text/plain; charset=utf-8", "Error: " + problem->second, version), false,
                std::string_view(head.method_string().data(), head.method_string().size()),
                target.substr(0, target.find('?')), {});
  }
  auto expect = parser_->get()[http::field::expect];
  if (!beast::iequals(expect, "100-continue")) return readBody();
  // curl asks before sending a body over 1 KiB (a long friends list) and
  // would otherwise wait a second for this answer.
  interim_ = std::make_shared<http::response<http::empty_body>>(http::status::continue_, parser_->get().version());
  http::async_write(stream_, *interim_, [self = shared_from_this()](beast::error_code wec, size_t) {
    self->interim_.reset();
    if (wec) return self->close();
    self->readBody();
  });
}

void HttpSession::readBody() {
  if (!parser_->chunked()) {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    return;
  }
  // The parser does not hold trailer lines after a chunked body to the header limit, so the body
  // is read piece by piece and the lines counted as they come.
  http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
    // Trailer lines join the header fields, so each pass counts both anew; going over the limit
    // ends in the 431 of onRead().
    if (!ec && self->headerBytes() > self->host_.config().headerLimit) ec = http::error::header_limit;
    if (ec || self->parser_->is_done()) return self->onRead(ec);
    self->readBody();
  });
}

size_t HttpSession::headerBytes() const {
  size_t n = 0;
  for (const auto& field : parser_->get()) n += field.name_string().size() + field.value().size() + 4;  // ": ", CRLF
  return n;
}

void HttpSession::onRead(beast::error_code ec) {
  reading_ = false;
  started_ = std::chrono::steady_clock::now();
  if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == net::error::operation_aborted ||
      ec == net::error::eof || ec == net::error::connection_reset) {
    return close();
  }
  if (ec == beast::error::timeout) {
    // Only worth a line when part of a request had arrived.
    if (parser_ && parser_->got_some()) {
      host_.log().request("-", "-", 408, 0, {}, {}, "the request did not arrive in time");
      host_.metrics().request(Metrics::Endpoint::Other, 408, {});
    }
    return close();
  }
  if (ec) {
    unsigned status = 400;
    std::string message = "Error: malformed HTTP request";
    if (ec == http::error::body_limit) {
      status = 413;
      message = "Error: request body too large";
    } else if (ec == http::error::header_limit) {
      status = 431;
      message = "Error: request header too large";
    }
    return send(makeResponse(status, "text/plain; charset=utf-8", std::move(message), 11), false, "-", "-", {});
  }

  auto req = std::make_shared<Request>(parser_->release());
  // Empty when the answer comes later, from a worker or the committer.
  if (std::optional<Response> res = answer(req)) return reply(*req, std::move(*res), {});
}

void HttpSession::reply(const Request& req, Response res, const std::string& playerId) {
  bool keepAlive = req.keep_alive() && !stopping_ && !host_.stopping();
  res.keep_alive(keepAlive);
  std::string_view path = pathOf(req);
  send(std::move(res), keepAlive, std::string_view(req.method_string().data(), req.method_string().size()), path,
       playerId);
}

void HttpSession::reply(const Request& req, Reply r) {
  host_.metrics().postRefused(r.refusal);
  host_.metrics().accountRefused(r.accountRefusal);
  if (r.storeFailure) host_.metrics().storeError();
  bool keepAlive = req.keep_alive() && !stopping_ && !host_.stopping();
  if (r.shared && keepAlive && req.version() == 11) return sendShared(req, r.shared, r.playerId);
  if (r.status == 200 && keepAlive && req.version() == 11)
    return sendShared(req, std::make_shared<const SharedReply>(makeOkReply(r.contentType, r.body)), r.playerId);
  std::string body = r.shared ? std::string(r.shared->body()) : std::move(r.body);
  reply(req, makeResponse(r.status, r.contentType, std::move(body), req.version()), r.playerId);
}

std::optional<HttpSession::Response> HttpSession::answer(const std::shared_ptr<Request>& request) {
  const Request& req = *request;
  const auto& cfg = host_.config();
  std::string_view path = pathOf(req);
  constexpr auto kText = "text/plain; charset=utf-8";

  if (path == "/healthz") {
    if (req.method() != http::verb::get) {
      auto res = makeResponse(405, kText, "Error: use GET", req.version());
      res.set(http::field::allow, "GET");
      return res;
    }
    answerHealth(request);
    return std::nullopt;
  }

  // With a metrics listener of its own, the public one does not show them.
  if (path == "/metrics" && (metricsOnly_ || cfg.metricsHost.empty())) {
    if (req.method() != http::verb::get) {
      auto res = makeResponse(405, kText, "Error: use GET", req.version());
      res.set(http::field::allow, "GET");
      return res;
    }
    return makeResponse(200, "text/plain; version=0.0.4; charset=utf-8", host_.metricsText(), req.version());
  }
  if (metricsOnly_) return makeResponse(404, kText, "Error: no such endpoint", req.version());
  if (!cfg.webDir.empty() && isWebPath(path))
    if (auto files = WebFiles::shared(cfg.webDir)) return files->answer(req, path);

  std::string_view base = cfg.base;
  std::string_view name =
      path.size() > base.size() && path.substr(0, base.size()) == base ? path.substr(base.size()) : std::string_view();
  if (Accounts::isAvatarPath(name)) {
    if (req.method() != http::verb::get) {
      auto res = makeResponse(405, kText, "Error: use GET", req.version());
      res.set(http::field::allow, "GET");
      return res;
    }
    Reply picture = host_.accounts().avatar(name);
    auto res = makeResponse(picture.status, picture.contentType, std::move(picture.body), req.version());
    if (picture.status == 200) res.set(http::field::cache_control, "public, max-age=86400");
    return res;
  }
  bool ours = Accounts::isEndpoint(name);
  if (name.empty() || !(ours || Leaderboard::isEndpoint(name))) {
    return makeResponse(404, kText, "Error: no such endpoint", req.version());
  }
  if (req.method() != http::verb::post) {
    auto res = makeResponse(405, kText, "Error: use POST", req.version());
    res.set(http::field::allow, "POST");
    return res;
  }
  auto type = req[http::field::content_type];
  if (!startsWithNoCase(std::string_view(type.data(), type.size()), "application/x-www-form-urlencoded")) {
    if (path.substr(base.size()).rfind("Post", 0) == 0) host_.metrics().postRefused(PostRefusal::NotAForm);
    return makeResponse(415, kText, "Error: the body must be application/x-www-form-urlencoded", req.version());
  }
  if (!ours) {
    // The reply may come later, from the thread that commits posts; the guard keeps the
    // server's threads running until it has been sent.
    auto work = net::make_work_guard(stream_.get_executor());
    auto self = shared_from_this();
    try {
      host_.leaderboard().handleAsync(name, req.body(), peer_, [self, request, work](Reply r) {
        net::dispatch(self->stream_.get_executor(),
                      [self, request, r = std::move(r)]() mutable { self->reply(*request, std::move(r)); });
      });
    } catch (const std::exception& e) {
      return internalError(e, req.version());
    }
    return std::nullopt;
  }
  if (auto refusal = host_.accounts().admit(peer_)) {
    host_.metrics().accountRefused(refusal->accountRefusal);
    return makeResponse(refusal->status, refusal->contentType, std::move(refusal->body), req.version());
  }
  // The store's work waits on a worker; the reply comes back to this connection's strand.
  auto work = net::make_work_guard(stream_.get_executor());
  auto self = shared_from_this();
  std::string endpoint(name);
  bool queued = host_.workers().submit([self, request, work, endpoint] {
    Reply r;
    try {
      r = self->host_.accounts().handle(endpoint, request->body(), self->peer_);
    } catch (const std::exception& e) {
      self->host_.log().note(std::string("internal error: ") + e.what());
      r = errorReply(500, "internal error");
    }
    net::dispatch(self->stream_.get_executor(),
                  [self, request, r = std::move(r)]() mutable { self->reply(*request, std::move(r)); });
  });
  if (queued) return std::nullopt;
  host_.metrics().accountRefused(AccountRefusal::Busy);
  auto res = makeResponse(503, kText, "Error: the server is busy, try again", req.version());
  res.set(http::field::retry_after, "1");
  return res;
}

void HttpSession::answerHealth(const std::shared_ptr<Request>& request) {
  // A store that takes longer than this to commit is as good as down for a load balancer.
  constexpr auto kHealthTimeout = std::chrono::seconds(3);
  auto self = shared_from_this();
  auto work = net::make_work_guard(stream_.get_executor());
  auto answered = std::make_shared<bool>(false);
  auto timer = std::make_shared<net::steady_timer>(stream_.get_executor(), kHealthTimeout);
  // Both the timer and the store's answer run on this connection's strand; the first one answers.
  auto finish = [self, request, answered, timer](const StoreHealth& health) {
    if (std::exchange(*answered, true)) return;
    timer->cancel();
    if (!health.ok) self->host_.metrics().storeError();
    std::string body = "ok\n";
    if (!health.ok) {
      body = "Error: the store cannot commit: ";
      for (char c : std::string_view(health.reason).substr(0, 300))
        body += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    self->reply(*request,
                makeResponse(health.ok ? 200 : 503, "text/plain; charset=utf-8", std::move(body), request->version()),
                {});
  };
  timer->async_wait([finish](beast::error_code ec) {
    if (!ec) finish(StoreHealth{false, "it did not answer within 3 s"});
  });
  host_.leaderboard().checkHealth([self, finish, work](StoreHealth health) {
    net::dispatch(self->stream_.get_executor(), [finish, health = std::move(health)] { finish(health); });
  });
}

HttpSession::Response HttpSession::internalError(const std::exception& e, unsigned version) {
  // Whatever went wrong, this connection gets an answer and the server stays up.
  host_.log().note(std::string("internal error: ") + e.what());
  return makeResponse(500, "text/plain; charset=utf-8", "Error: internal error", version);
}

void HttpSession::send(Response response, bool keepAlive, std::string_view method, std::string_view path,
                       const std::string& playerId) {
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
  // A refused request says why in its line, as its reply does (never a picture or a list).
  std::string_view reason;
  if (response.result_int() >= 400) reason = response.body();
  host_.log().request(method, path, response.result_int(), response.body().size(), took, playerId, reason);
  host_.metrics().request(Metrics::endpointFor(path, host_.config().base), response.result_int(), took);
  response.keep_alive(keepAlive);
  pending_ = std::make_shared<Response>(std::move(response));
  stream_.expires_after(host_.config().writeTimeout);
  http::async_write(stream_, *pending_, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
    self->onWrite(keepAlive, ec);
  });
}

void HttpSession::sendShared(const Request& req, const std::shared_ptr<const SharedReply>& shared,
                             const std::string& playerId) {
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
  std::string_view path = pathOf(req);
  // The status is taken as 200, so only successful replies may be kept ready. The size excludes
  // headers: 2150 bytes with bodyOffset 150 log as 2000.
  host_.log().request(std::string_view(req.method_string().data(), req.method_string().size()), path, 200,
                      shared->wire.size() - shared->bodyOffset, took, playerId);
  host_.metrics().request(Metrics::endpointFor(path, host_.config().base), 200, took);
  stream_.expires_after(host_.config().writeTimeout);
  // The bytes are shared by every connection that asked for the same list; the handler keeps them.
  net::async_write(stream_, net::buffer(shared->wire),
                   [self = shared_from_this(), shared](beast::error_code ec, size_t) { self->onWrite(true, ec); });
}

void HttpSession::onWrite(bool keepAlive, beast::error_code ec) {
  pending_.reset();
  if (ec) return close();
  if (!keepAlive) return lingerThenClose();
  readNext();
}

void HttpSession::lingerThenClose() {
  // Closing with bytes still unread makes the kernel reset the connection, which can take the
  // answer with it before the client read it: say we are done, and drop what still comes for a
  // moment. None of it is read as a request.
  beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
  if (ec || stopping_ || host_.stopping()) return close();
  draining_ = true;
  drain_ = std::make_unique<std::array<char, 2048>>();
  stream_.expires_after(std::chrono::seconds(2));
  drainSome(0);
}

void HttpSession::drainSome(size_t dropped) {
  constexpr size_t kDropAtMost = 256 * 1024;
  stream_.async_read_some(net::buffer(*drain_), [self = shared_from_this(), dropped](beast::error_code ec, size_t n) {
    if (ec || dropped + n > kDropAtMost || self->stopping_) return self->close();
    self->drainSome(dropped + n);
  });
}

// May run twice, as when stop() closes an idle session and its cancelled read then comes back
// through onRead(); the errors of a closed socket are ignored.
void HttpSession::close() {
  beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
  stream_.socket().close(ec);
}

}  // namespace tc::server
