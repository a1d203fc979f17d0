#pragma once
// Plays a record of a game through the board's rules, frame by frame, each command in the frame
// and at the point of the frame it came in, and says how the game ended.
#include <chrono>
#include <cstdint>
#include <string>

#include "board_model.h"
#include "game_record.h"
#include "stage_level.h"

namespace proof {

struct ReplayLimits {
  size_t maxCommands = 5000;
  // Frames after the last command for the level to end (the bonus phase of a won level is long).
  int64_t maxFramesAfterLastCommand = 60 * 120;
  // A game longer than this (in frames at its own step) is no game a player played.
  int64_t maxFrames = 60 * 60 * 60 * 4;
  std::chrono::microseconds maxTime{std::chrono::milliseconds(500)};
};

enum class ReplayError : uint8_t {
  NONE,
  TOO_MANY_COMMANDS,
  COMMAND_REFUSED,  // the board refused a command (the record is not of this game)
  OUT_OF_ORDER,     // a command before one that came earlier
  NOT_ENDED,        // the level had not ended after the last command
  TOO_LONG,         // more frames than a game has
  TIMED_OUT,        // the replay took longer than it may
};
const char* name(ReplayError e);

struct ReplayResult {
  ReplayError error = ReplayError::NONE;
  std::string detail;  // which command, and why, for logs
  int score = 0;
  int stars = 0;
  bool won = false;  // won, or counted as won (a lost level skipped)
  int64_t frames = 0;
};

ReplayResult replay(const StageLevel& level, const GameRecord& record, const ReplayLimits& limits = {},
                    const rules::Settings& settings = {});

}  // namespace proof
