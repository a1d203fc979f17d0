/*
 * Wraps a hiredis connection that opens itself when needed, and turns its failures into
 * exceptions. Commands go through ensureOpen and then send; a lost connection is closed by failed,
 * which lets the next call open a new one. Scripts run by hash on top of command, with the hashes
 * remembered per connection. The free functions at the end read replies, and the number and text
 * readers throw when the type is not the expected one.
 */
#include "server/redis_connection.h"

#include <hiredis/hiredis.h>

#include "server/fields.h"

namespace tc::server {

namespace {

timeval toTimeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  // 3500 ms becomes 3 s and 500000 us.
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

constexpr std::chrono::milliseconds kConnectTimeout{500};
constexpr std::chrono::milliseconds kCommandTimeout{3000};

}  // namespace

std::variant<RedisAddress, std::string> parseRedisAddress(const std::string& url) {
  const std::string usage = "--rank needs redis://HOST:PORT or redis://HOST:PORT/DB";
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) return usage;
  std::string rest = url.substr(scheme.size());
  RedisAddress a;
  if (size_t slash = rest.find('/'); slash != std::string::npos) {
    auto db = parseDecimal(rest.substr(slash + 1));
    if (!db || *db > 1000) return usage + " (DB a number from 0)";
    a.db = static_cast<int>(*db);
    rest.resize(slash);
  }
  // The last colon, since an IPv6 host has its own: "[::1]:6379" splits into "[::1]" and 6379.
  size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return usage;
  auto port = parseDecimal(rest.substr(colon + 1));
  a.host = rest.substr(0, colon);
  if (a.host.size() >= 2 && a.host.front() == '[' && a.host.back() == ']') a.host = a.host.substr(1, a.host.size() - 2);
  // A password in the address would show in the process list: it comes from the environment.
  if (!port || *port < 1 || *port > 65535 || a.host.empty() || a.host.find_first_of("@/?# ") != std::string::npos)
    return usage;
  a.port = static_cast<int>(*port);
  return a;
}

void RedisReplyFree::operator()(redisReply* r) const { freeReplyObject(r); }

RedisConnection::RedisConnection(RedisAddress address, std::string password)
    : address_(std::move(address)), password_(std::move(password)) {}

RedisConnection::~RedisConnection() {
  if (c_ != nullptr) redisFree(c_);
}

void RedisConnection::failed(const std::string& what) {
  // Copied before redisFree, because errstr lives inside the context.
  std::string msg = c_ != nullptr && c_->err != 0 ? c_->errstr : "no reply";
  if (c_ != nullptr) redisFree(c_);
  c_ = nullptr;
  throw RedisIoError("redis: " + what + ": " + msg);
}

void RedisConnection::ensureOpen() {
  if (c_ != nullptr && c_->err == 0) return;
  if (c_ != nullptr) redisFree(c_);
  c_ = redisConnectWithTimeout(address_.host.c_str(), address_.port, toTimeval(kConnectTimeout));
  if (c_ == nullptr || c_->err != 0) failed("cannot connect");
  if (redisSetTimeout(c_, toTimeval(kCommandTimeout)) != REDIS_OK) failed("cannot set a timeout");
  // A new connection may reach a restarted Redis that no longer has the scripts.
  shas_.clear();
  // This calls back into ensureOpen, which returns at once because c_ is already open. AUTH goes
  // first, as a Redis that wants a password refuses SELECT before it.
  if (!password_.empty()) command({"AUTH", password_});
  if (address_.db != 0) command({"SELECT", std::to_string(address_.db)});
}

RedisReply RedisConnection::command(const std::vector<std::string>& args) {
  // Read before ensureOpen, which would make a new connection look like a reused one.
  bool reused = c_ != nullptr && c_->err == 0;
  ensureOpen();
  try {
    return send(args);
  } catch (const RedisIoError&) {
    if (!reused) throw;  // a fresh connection that fails: Redis is away
    ensureOpen();
    return send(args);
  }
}

// Lengths go along with the pointers, so arguments may hold spaces or zero bytes. The pointers
// refer into args, which must outlive the call.
RedisReply RedisConnection::send(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  RedisReply r(
      static_cast<redisReply*>(redisCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  // No reply means the connection is broken and gets closed; an error reply, below, leaves it open
  // for the next command.
  if (!r) failed(args.front());
  if (r->type == REDIS_REPLY_ERROR) throw RedisError("redis: " + args.front() + ": " + std::string(r->str, r->len));
  return r;
}

// Hashes are looked up by the address of source, not its text, so callers should pass the same
// constant each time and keep it alive and unchanged.
RedisReply RedisConnection::script(const char* source, const std::vector<std::string>& keys,
                                   const std::vector<std::string>& args) {
  ensureOpen();
  for (int attempt = 0;; ++attempt) {
    auto sha = shas_.find(source);
    if (sha == shas_.end()) sha = shas_.emplace(source, replyString(command({"SCRIPT", "LOAD", source}).get())).first;
    // The key count tells Redis where KEYS end and ARGV begin.
    std::vector<std::string> cmd = {"EVALSHA", sha->second, std::to_string(keys.size())};
    cmd.insert(cmd.end(), keys.begin(), keys.end());
    cmd.insert(cmd.end(), args.begin(), args.end());
    try {
      return command(cmd);
    } catch (const RedisError& e) {
      // The cache went with a restart or SCRIPT FLUSH: load it again, once.
      if (attempt > 0 || c_ == nullptr || std::string_view(e.what()).find("NOSCRIPT") == std::string_view::npos) throw;
      shas_.erase(source);  // by key: a reconnect inside command() has emptied the map
    }
  }
}

bool isNil(const redisReply* r) { return r == nullptr || r->type == REDIS_REPLY_NIL; }

long long replyInteger(const redisReply* r) {
  if (r == nullptr || r->type != REDIS_REPLY_INTEGER) throw RedisError("redis: expected a number in the reply");
  return r->integer;
}

std::string replyString(const redisReply* r) {
  // Status replies count as text too.
  if (r == nullptr || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS))
    throw RedisError("redis: expected a text in the reply");
  return std::string(r->str, r->len);
}

size_t replySize(const redisReply* r) { return r != nullptr && r->type == REDIS_REPLY_ARRAY ? r->elements : 0; }

// Null for a bad index or a reply that is not an array. The readers above accept null: isNil says
// true, the others throw RedisError, so calls can be nested without checks.
const redisReply* replyAt(const redisReply* r, size_t i) { return i < replySize(r) ? r->element[i] : nullptr; }

}  // namespace tc::server
