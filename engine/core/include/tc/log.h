#pragma once
// Plain log lines. The game writes messages such as "Can not load level data" here;
// tests swap the sink to read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logLine(std::string_view line);
void logWarning(std::string_view line);
void logError(std::string_view line);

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
