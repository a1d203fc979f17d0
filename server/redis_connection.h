#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct redisContext;
struct redisReply;

namespace tc::server {

struct RedisAddress {
  std::string host;
  int port = 6379;
  int db = 0;
};

// "redis://HOST:PORT[/DB]" ("[::1]" for IPv6); anything else is an error message.
std::variant<RedisAddress, std::string> parseRedisAddress(const std::string& url);

// Redis could not be reached or refused a command.
class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection failed (as opposed to Redis answering with an error).
class RedisIoError : public RedisError {
 public:
  using RedisError::RedisError;
};

struct RedisReplyFree {
  void operator()(redisReply* r) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;

// One synchronous hiredis connection, opened on first use and again after it
// failed. Not thread-safe: pool it.
class RedisConnection {
 public:
  // password: sent with AUTH when not empty.
  RedisConnection(RedisAddress address, std::string password);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Throws RedisError when Redis cannot be reached (and keeps no broken connection).
  void ensureOpen();
  // One command; an error reply throws RedisError too. A pooled connection
  // that Redis has dropped since its last use (a restart, a timeout, a
  // killed client) is opened again and the command sent once more, so every
  // command given here must be safe to repeat.
  RedisReply command(const std::vector<std::string>& args);
  // A Lua script by its hash, loading it when Redis does not know it yet (a
  // restarted Redis has forgotten every script).
  RedisReply script(const char* source, const std::vector<std::string>& keys, const std::vector<std::string>& args);

 private:
  [[noreturn]] void failed(const std::string& what);
  RedisReply send(const std::vector<std::string>& args);

  RedisAddress address_;
  std::string password_;
  redisContext* c_ = nullptr;
  std::map<const char*, std::string> shas_;
};

// Reading replies.
bool isNil(const redisReply* r);
long long replyInteger(const redisReply* r);
std::string replyString(const redisReply* r);
size_t replySize(const redisReply* r);
const redisReply* replyAt(const redisReply* r, size_t i);

}  // namespace tc::server
