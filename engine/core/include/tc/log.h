#pragma once
// Log lines with levels. Standard error shows warnings and errors unless asked for more
// (setLogThreshold; the programs' -v and --log-level): a player's run stays quiet, a developer
// reads the game's own trace ("Scene Switch: Map", "PostScore") at info and the chatty lines at
// debug. Tests swap the sink to read every line back, whatever the threshold.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

namespace cli {
class Parser;
}

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logDebug(std::string_view line);
void logLine(std::string_view line);  // info
void logWarning(std::string_view line);
void logError(std::string_view line);

// Lines at this level and above reach standard error (default: Warning). A sink set with
// setLogSink gets every line.
void setLogThreshold(LogLevel level);
LogLevel logThreshold();
// "debug", "info", "warning", "error".
std::optional<LogLevel> logLevelNamed(std::string_view name);
const char* logLevelName(LogLevel level);

// -v/--verbose (once: info, twice: debug) and --log-level LEVEL, which set `level` in the order
// given; the program hands it to setLogThreshold once the command line is read.
void addLogOptions(cli::Parser& parser, LogLevel& level);

// Replaces the sink (default: standard error). Returns the previous one so a test can restore it.
LogSink setLogSink(LogSink sink);

// Collects log lines while alive; restores the previous sink when it goes.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view needle) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace tc
