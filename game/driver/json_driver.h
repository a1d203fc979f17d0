#pragma once
// The JSON-lines driver: one command object per input line, one answer object per output line.
// Tests, bots and tools play the game headless through it.
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "tc/engine.h"

// Reads commands until end of input or {"cmd":"quit"}; returns the exit code (0).
int runDriver(tc::Engine& engine, std::istream& in, std::ostream& out);

class JsonDriver {
 public:
  explicit JsonDriver(tc::Engine& engine);
  // The answer to one command line (never throws; a bad command answers ok:false).
  nlohmann::ordered_json handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  static constexpr float kFrameSeconds = 1.0f / 60;

 private:
  nlohmann::ordered_json dispatch(const nlohmann::json& cmd);
  nlohmann::ordered_json load(const nlohmann::json& cmd);
  nlohmann::ordered_json tap(const nlohmann::json& cmd);
  nlohmann::ordered_json settle(const nlohmann::json& cmd);
  nlohmann::ordered_json run(const nlohmann::json& cmd);
  nlohmann::ordered_json state();
  nlohmann::ordered_json booster(const nlohmann::json& cmd);
  nlohmann::ordered_json player();
  // The board waits for the player, or a win or lose popup is open.
  bool settled();

  tc::Engine& engine_;
  bool quit_ = false;
};
