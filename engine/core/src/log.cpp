/*
 * Sends log lines to an installed sink, or to stderr when there is none. One mutex covers both
 * writing and swapping sinks, and it is held while the sink runs, so a sink must not log or
 * replace itself.
 */
#include "tc/log.h"

#include <cstdio>
#include <mutex>

namespace tc {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}
void emit(LogLevel level, std::string_view line) {
  std::lock_guard lock(logMutex());
  if (sink()) {
    sink()(level, line);
    return;
  }
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // The explicit length is needed because a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}
}  // namespace

void logLine(std::string_view line) { emit(LogLevel::Info, line); }
void logWarning(std::string_view line) { emit(LogLevel::Warning, line); }
void logError(std::string_view line) { emit(LogLevel::Error, line); }

LogSink setLogSink(LogSink s) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

LogCapture::LogCapture() {
  // The sink holds `this`, so nested captures must end in reverse order for each to restore the
  // right one.
  previous_ = setLogSink([this](LogLevel, std::string_view l) { lines_.emplace_back(l); });
}
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view needle) const {
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace tc
