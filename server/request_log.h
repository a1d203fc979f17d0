#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tc::server {

// One line per request: time, method, path, status, reply size, duration, the
// player id when the request named one and, for a refused request, why (its
// reply's text). No address, name or e-mail. Whatever a line carries, it stays
// one line: control characters are escaped.
//
// With a queue (queueLines > 0) a request only appends its line to a bounded
// queue and a writer thread of its own hands the lines to the sink in batches,
// so a slow stderr or journal never holds up a reply. When the queue is full a
// line is dropped and counted; the writer says how many in the log once it
// catches up. Without a queue the sink is called in line, in order, which is
// what a test that reads the log right after a reply needs.
// The log in a file of its own (--log-file): appended to, and opened again under its name on
// reopen(), which is what log rotation asks for with SIGHUP. Thread-safe.
class LogFile {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit LogFile(std::string path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void write(std::string_view lines);
  // False (and the old file kept) when the name cannot be opened now; why goes in `problem`.
  bool reopen(std::string& problem);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  int fd_ = -1;
};

class RequestLog {
 public:
  using Sink = std::function<void(std::string_view lines)>;

  // An empty sink writes to stderr.
  explicit RequestLog(Sink sink = {}, size_t queueLines = 0);
  ~RequestLog();  // writes what is queued, then stops the writer
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // reason: the reply's text of a refused request ("" for none), logged cut and escaped.
  void request(std::string_view method, std::string_view path, unsigned status, size_t replyBytes,
               std::chrono::microseconds took, std::string_view playerId, std::string_view reason = {});
  void note(std::string_view text);

  // Waits until every line logged so far has reached the sink.
  void flush();
  // Lines dropped because the queue was full.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    std::chrono::system_clock::time_point when;
    std::string text;  // the line without its time
  };
  void add(std::string text);
  void writerLoop();

  Sink sink_;
  size_t queueLines_;
  std::mutex mutex_;  // the queue, or the sink itself when there is none
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Entry> queue_;
  uint64_t queued_ = 0;   // entries ever queued
  uint64_t written_ = 0;  // entries the writer has handed to the sink
  uint64_t droppedSinceNote_ = 0;
  std::atomic<uint64_t> dropped_{0};
  bool stopping_ = false;
  bool hurry_ = false;  // flush() waits: write now
  std::thread writer_;
};

}  // namespace tc::server
