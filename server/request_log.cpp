#include "server/request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace tc::server {

namespace {

// Adds the time and one trailing space, so the text can follow directly. The milliseconds are the
// rest of the count since the epoch: 1700000000123 % 1000 gives 123. gmtime_r fills a local
// struct, so several threads may format at once.
void appendUtc(std::string& out, std::chrono::system_clock::time_point when) {
  std::time_t secs = std::chrono::system_clock::to_time_t(when);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", tm.tm_year + 1900, tm.tm_mon + 1,
                        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  out.append(buf, static_cast<size_t>(n));
}

// Paths come from outside; keep the log one clean line whatever they hold.
void appendPrintable(std::string& out, std::string_view text, size_t max) {
  for (char c : text.substr(0, max)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x21 || u >= 0x7F) ? '?' : c;
  }
  if (text.size() > max) out += "...";
}

// Text of our own or of the store (a reply's reason, a store's error over several lines): a
// quote, a backslash and anything outside printable ASCII escaped, so it stays inside its quotes
// and on its line.
void appendEscaped(std::string& out, std::string_view text, size_t max) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text.substr(0, max)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u >= 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  if (text.size() > max) out += "...";
}

// A note is our own text, paths and the store's words included: kept as it is, but each control
// character escaped, so a message over several lines (PostgreSQL's DETAIL, LINE) stays one.
std::string oneLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out += c;
    } else {
      appendEscaped(out, std::string_view(&c, 1), 1);
    }
  }
  return out;
}

// How long a line may wait in the queue when the server is quiet.
constexpr std::chrono::milliseconds kWriteEvery{10};

void toStderr(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

namespace {

int openAppending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

}  // namespace

LogFile::LogFile(std::string path) : path_(std::move(path)), fd_(openAppending(path_)) {
  if (fd_ < 0) throw std::runtime_error("cannot open the log file " + path_ + ": " + std::strerror(errno));
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::write(std::string_view lines) {
  std::lock_guard lock(mutex_);
  while (!lines.empty()) {
    ssize_t n = ::write(fd_, lines.data(), lines.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk: the lines are lost, the server goes on
    lines.remove_prefix(static_cast<size_t>(n));
  }
}

bool LogFile::reopen(std::string& problem) {
  int fresh = openAppending(path_);
  if (fresh < 0) {
    problem = std::strerror(errno);
    return false;
  }
  std::lock_guard lock(mutex_);
  ::close(fd_);
  fd_ = fresh;
  return true;
}

RequestLog::RequestLog(Sink sink, size_t queueLines)
    : sink_(sink ? std::move(sink) : Sink(toStderr)), queueLines_(queueLines) {
  // Without a queue no thread starts, writer_ stays unjoinable and the destructor has nothing to
  // wait for. writer_ is the last member declared, so the thread finds all the others constructed.
  if (queueLines_ > 0) writer_ = std::thread([this] { writerLoop(); });
}

RequestLog::~RequestLog() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void RequestLog::request(std::string_view method, std::string_view path, unsigned status, size_t replyBytes,
                         std::chrono::microseconds took, std::string_view playerId, std::string_view reason) {
  std::string text;
  text.reserve(96);
  appendPrintable(text, method, 16);
  text += ' ';
  appendPrintable(text, path, 200);
  text += ' ';
  text += std::to_string(status);
  text += ' ';
  text += std::to_string(replyBytes);
  text += "B ";
  text += std::to_string(took.count());
  text += "us";
  if (!playerId.empty()) {
    text += " id=";
    appendPrintable(text, playerId, 64);
  }
  if (!reason.empty()) {
    constexpr std::string_view kPrefix = "Error: ";
    if (reason.substr(0, kPrefix.size()) == kPrefix) reason.remove_prefix(kPrefix.size());
    text += " error=\"";
    appendEscaped(text, reason, 200);
    text += '"';
  }
  add(std::move(text));
}

void RequestLog::note(std::string_view text) { add(oneLine(text)); }

void RequestLog::add(std::string text) {
  // Taken before any lock, so the line shows when it was logged, not when it was written.
  auto when = std::chrono::system_clock::now();
  if (queueLines_ == 0) {
    std::string line;
    appendUtc(line, when);
    line += text;
    line += '\n';
    // Held during the sink call, which keeps lines whole; a sink must therefore not log to this
    // object, or it would deadlock.
    std::lock_guard lock(mutex_);
    sink_(line);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= queueLines_) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      ++droppedSinceNote_;
      return;
    }
    queue_.push_back(Entry{when, std::move(text)});
    ++queued_;
    // The writer looks every few milliseconds anyway; waking it for each line would cost a
    // switch of threads per request. It is woken early only when the queue fills.
    if (queue_.size() != queueLines_ / 2) return;
  }
  wake_.notify_one();
}

void RequestLog::flush() {
  if (queueLines_ == 0) return;
  std::unique_lock lock(mutex_);
  // Dropped lines never raise queued_, so they cannot keep this waiting. Lines added after this
  // point are not waited for.
  uint64_t target = queued_;
  hurry_ = true;
  wake_.notify_one();
  drained_.wait(lock, [&] { return written_ >= target; });
}

void RequestLog::writerLoop() {
  std::vector<Entry> batch;
  std::string lines;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kWriteEvery, [this] { return stopping_ || hurry_ || queue_.size() >= queueLines_ / 2; });
    hurry_ = false;
    // Stopping counts only once the queue is empty, so lines queued before the destructor ran
    // still get written.
    if (queue_.empty() && stopping_) return;
    if (queue_.empty()) continue;
    batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    uint64_t droppedNow = droppedSinceNote_;
    droppedSinceNote_ = 0;
    // Formatting and the sink run unlocked, so add() can go on queueing while the output is slow.
    lock.unlock();

    lines.clear();
    for (const Entry& e : batch) {
      appendUtc(lines, e.when);
      lines += e.text;
      lines += '\n';
    }
    if (droppedNow > 0) {
      appendUtc(lines, std::chrono::system_clock::now());
      lines += "log: " + std::to_string(droppedNow) + " lines dropped, the log's writer fell behind\n";
    }
    // One write per batch: under load that is one system call for many requests.
    sink_(lines);

    lock.lock();
    // Raised only after the sink has returned; flush() would otherwise wake before its lines were
    // out.
    written_ += batch.size();
    batch.clear();
    drained_.notify_all();
  }
}

}  // namespace tc::server
