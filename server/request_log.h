#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tc::server {

// One line per request: time, method, path, status, reply size, duration and
// the player id when the request named one. No address, name or e-mail.
class RequestLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // The default sink writes each line to stderr in one call.
  RequestLog();
  explicit RequestLog(Sink sink);

  void request(std::string_view method, std::string_view path, unsigned status, size_t replyBytes,
               std::chrono::microseconds took, std::string_view playerId);
  void note(std::string_view text);

 private:
  void write(const std::string& line);

  Sink sink_;
  std::mutex mutex_;
};

}  // namespace tc::server
