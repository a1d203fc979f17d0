#include "server/request_log.h"

#include <cstdio>
#include <ctime>

namespace tc::server {

namespace {

std::string utcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

// Paths come from outside; keep the log one clean line whatever they hold.
std::string printable(std::string_view text, size_t max) {
  std::string out;
  for (char c : text.substr(0, max)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x21 || u >= 0x7F) ? '?' : c;
  }
  if (text.size() > max) out += "...";
  return out;
}

}  // namespace

RequestLog::RequestLog()
    : sink_([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }) {}

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {}

void RequestLog::request(std::string_view method, std::string_view path, unsigned status, size_t replyBytes,
                         std::chrono::microseconds took, std::string_view playerId) {
  std::string line = utcNow() + " " + printable(method, 16) + " " + printable(path, 200) + " " +
                     std::to_string(status) + " " + std::to_string(replyBytes) + "B " + std::to_string(took.count()) +
                     "us";
  if (!playerId.empty()) line += " id=" + printable(playerId, 64);
  line += '\n';
  write(line);
}

void RequestLog::note(std::string_view text) { write(utcNow() + " " + std::string(text) + "\n"); }

void RequestLog::write(const std::string& line) {
  std::lock_guard lock(mutex_);
  sink_(line);
}

}  // namespace tc::server
