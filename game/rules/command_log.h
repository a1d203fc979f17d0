#pragma once
// The commands a board took, each with the frame and the part of the frame it came in: all a
// record of the game needs beside the level, the seed and the pre-level boosters, so the same
// rules can play the game again elsewhere (a score server proving a posted result).
#include <cstdint>
#include <vector>

#include "board_types.h"

namespace rules {

// Where in a frame a command came: before the frame's fixed ticks, between them and the taps,
// or after the taps (a command then acts as one given between this frame and the next).
enum class FramePhase : uint8_t { BEFORE_TICKS = 0, BEFORE_TAPS = 1, AFTER_TAPS = 2 };

struct LoggedCommand {
  enum class Kind : uint8_t {
    TAP,
    CANCEL_TAP,
    PRE_LEVEL_BOOSTER,
    PRESS_BOOSTER,
    ARM_BOOSTER,
    DISARM_BOOSTER,
    PAUSE,
    RESUME,
    KEEP_PLAYING,
    SKIP_LEVEL,
    HINT,
    TUTORIAL,
  };
  static constexpr int kKinds = 12;
  int64_t frame = 0;
  FramePhase phase = FramePhase::BEFORE_TICKS;
  Kind kind = Kind::TAP;
  int cell = -1;  // TAP, CANCEL_TAP: the cell of the piece, in board order
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  int value = 0;  // KEEP_PLAYING: the moves; TUTORIAL: 1 on, 0 off
  bool operator==(const LoggedCommand&) const = default;
};

// Frames in a row that had one step.
struct StepRun {
  uint32_t frames = 0;
  float seconds = 0;
  bool operator==(const StepRun&) const = default;
};

struct CommandLog {
  std::vector<LoggedCommand> commands;
  float frameSeconds = 0;  // the step of the board's first frame
  // Every frame's step from the second frame on, in runs: a game on a window has frames of
  // many lengths, and the rules' timing follows them.
  std::vector<StepRun> steps;
};

}  // namespace rules
