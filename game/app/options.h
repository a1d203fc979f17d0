#pragma once
// The program's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tc/log.h"

namespace tc {

struct AppOptions {
  bool headless = false;
  std::optional<std::filesystem::path> dataDir;   // unset: the player's usual save folder
  std::optional<uint64_t> seed;                   // unset: see makeEngineConfig
  int64_t frames = 0;                             // 0: run until quit
  std::filesystem::path screenshot;               // empty: none
  std::optional<std::string> server;              // leaderboard base address; unset: the setting or default
  std::optional<int> level;                       // start straight in this level
  std::optional<std::string> scene;               // start in this scene instead of the first
  bool driver = false;                            // JSON-lines commands on stdin (headless)
  std::optional<std::string> bot;                 // "best" or "worst": the game taps by itself
  bool botWatchAds = false;                       // the bot watches the free booster video instead of closing the offer
  std::optional<int64_t> clockUnixMs;             // the wall clock pinned here (ms since 1970 UTC)
  std::optional<std::pair<int, int>> size;        // window size in points (headless: the screen it fits)
  std::optional<std::filesystem::path> audioOut;  // the mixed sound also written to this WAV file
  LogLevel logLevel = LogLevel::Warning;          // what standard error shows
};

struct ParsedOptions {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  AppOptions options;
  std::string error;  // for Action::Error: what was wrong, for the player to read
};

// args: the arguments after the program name. Accepts "--opt value" and "--opt=value".
ParsedOptions parseOptions(const std::vector<std::string>& args);
// What --help prints, and a usage error as the program prints it (with the hint to --help).
std::string usageText();
std::string usageErrorText(std::string_view error);

}  // namespace tc
