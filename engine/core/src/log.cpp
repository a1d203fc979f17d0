/*
 * Takes log lines at four levels and delivers each to one place: the installed sink if there is
 * one, otherwise standard error. The public log calls all go through emit, which holds a single
 * mutex shared with setLogSink, so a sink is never swapped in the middle of a line. The threshold
 * filters only standard error; a sink gets lines of every level. LogCapture builds on the sink
 * swap to collect lines while it lives.
 */
#include "tc/log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <mutex>

#include "tc/cli.h"

namespace tc {
namespace {

// Function-local statics are built on first use, so a static constructor elsewhere can already
// log.
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}
std::atomic<LogLevel>& threshold() {
  static std::atomic<LogLevel> t{LogLevel::Warning};
  return t;
}

spdlog::level::level_enum toSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::err;
}

// "warning: " and "error: " in front of those lines, nothing in front of the rest: the records
// of played games hold the lines as they always were.
class LevelPrefix final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    const std::string_view p = msg.level >= spdlog::level::err    ? "error: "
                               : msg.level == spdlog::level::warn ? "warning: "
                                                                  : "";
    dest.append(p.data(), p.data() + p.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelPrefix>(); }
};

// Never destroyed: a static object's destructor may still log at exit.
spdlog::logger& stderrLogger() {
  static spdlog::logger* logger = [] {
    auto* l = new spdlog::logger("tumblecrate", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be added before set_pattern, which compiles the pattern and looks up custom
    // flags as it goes.
    formatter->add_flag<LevelPrefix>('*').set_pattern("%*%v");
    l->set_formatter(std::move(formatter));
    l->set_level(spdlog::level::trace);  // the threshold is ours, so a sink swap never misses it
    l->flush_on(spdlog::level::trace);   // each line at once, in order with the driver's answers
    return l;
  }();
  return *logger;
}

// The sink runs with the mutex held, so it must not log or call setLogSink itself: the mutex is
// not recursive and the thread would deadlock.
void emit(LogLevel level, std::string_view line) {
  std::lock_guard lock(logMutex());
  if (sink()) {
    sink()(level, line);
    return;
  }
  if (level < threshold().load(std::memory_order_relaxed)) return;
  // Passed as a plain message, not a format string, so braces in the line print as they are.
  stderrLogger().log(toSpd(level), spdlog::string_view_t(line.data(), line.size()));
}

}  // namespace

void logDebug(std::string_view line) { emit(LogLevel::Debug, line); }
void logLine(std::string_view line) { emit(LogLevel::Info, line); }
void logWarning(std::string_view line) { emit(LogLevel::Warning, line); }
void logError(std::string_view line) { emit(LogLevel::Error, line); }

void setLogThreshold(LogLevel level) { threshold().store(level, std::memory_order_relaxed); }
LogLevel logThreshold() { return threshold().load(std::memory_order_relaxed); }

std::optional<LogLevel> logLevelNamed(std::string_view name) {
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (name == logLevelName(l)) return l;
  return std::nullopt;
}

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "error";
}

void addLogOptions(cli::Parser& parser, LogLevel& level) {
  parser.flag({"verbose", 'v'}, "say more on standard error: -v what the program does, -vv every line", [&level] {
    // Relies on the levels being consecutive, with Debug lowest: from Warning, -v gives Info, -vv
    // gives Debug, and a further v changes nothing.
    if (level > LogLevel::Debug) level = static_cast<LogLevel>(static_cast<int>(level) - 1);
  });
  parser.option("log-level", "LEVEL", "what standard error shows: error, warning (the default), info or debug",
                [&level](const std::string& v) -> std::string {
                  auto l = logLevelNamed(v);
                  if (!l) return "takes error, warning, info or debug";
                  level = *l;
                  return "";
                });
}

LogSink setLogSink(LogSink s) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

// The sink holds this object's address, and captures nest only if they are destroyed in reverse
// order of creation, since each one puts back the sink it found.
LogCapture::LogCapture() {
  previous_ = setLogSink([this](LogLevel, std::string_view l) { lines_.emplace_back(l); });
}
// Taking the mutex here also waits for a line being delivered, so lines_ is not destroyed under
// it.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view needle) const {
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace tc
