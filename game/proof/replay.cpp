/*
 * Plays a recorded game again on a fresh board and reports its score, stars and whether it was
 * won. The board starts from the record's seed, boosters and first step, then runs frame by frame
 * with the recorded steps. Each frame has three points where commands may come in, matching the
 * phases the board logs, and give passes each command to the board method it was logged from. A
 * refusal, a wrong order or a passed limit ends the run with an error.
 */
#include "replay.h"

namespace proof {

const char* name(ReplayError e) {
  switch (e) {
    case ReplayError::NONE:
      return "none";
    case ReplayError::TOO_MANY_COMMANDS:
      return "too_many_commands";
    case ReplayError::COMMAND_REFUSED:
      return "command_refused";
    // Same word as an unreadable record: a wrong order is a fault of the record, not of the play.
    case ReplayError::OUT_OF_ORDER:
      return "bad_record";
    case ReplayError::NOT_ENDED:
      return "not_ended";
    case ReplayError::TOO_LONG:
      return "too_long";
    case ReplayError::TIMED_OUT:
      return "replay_timeout";
  }
  return "bad_record";
}

namespace {
using Kind = rules::LoggedCommand::Kind;

// Gives one command to the board as the game gave it; Refusal::NONE when taken.
rules::Refusal give(rules::Board& b, const rules::LoggedCommand& c, bool* skipped) {
  // Cells count along the rows: with 9 columns, cell 20 is row 2, column 2. The guard keeps the
  // division from a board without columns.
  auto cellPiece = [&b](int cell) -> const rules::Piece* {
    if (b.columns() <= 0 || cell < 0) return nullptr;
    return b.PieceAt(cell / b.columns(), cell % b.columns());
  };
  switch (c.kind) {
    case Kind::TAP:
      if (c.cell < 0 || c.cell >= b.rows() * b.columns()) return rules::Refusal::NO_SUCH_CELL;
      return b.TapCell(c.cell / b.columns(), c.cell % b.columns());
    case Kind::CANCEL_TAP:
      // The log names a cell but CancelTap wants a piece, so the piece standing there at this
      // moment gives the id.
      if (const rules::Piece* p = cellPiece(c.cell)) {
        b.CancelTap(p->id);
        return rules::Refusal::NONE;
      }
      return rules::Refusal::NO_PIECE;
    case Kind::PRE_LEVEL_BOOSTER:
      return b.UsePreLevelBooster(c.booster);
    case Kind::PRESS_BOOSTER:
      return b.PressBooster(c.booster);
    case Kind::ARM_BOOSTER:
      return b.ArmBooster(c.booster);
    case Kind::DISARM_BOOSTER:
      b.DisarmBooster();
      return rules::Refusal::NONE;
    case Kind::PAUSE:
      return b.PauseForPopup();
    case Kind::RESUME:
      return b.ResumeAfterPopup();
    case Kind::KEEP_PLAYING:
      return b.KeepPlaying(c.value);
    case Kind::SKIP_LEVEL: {
      const rules::Refusal r = b.SkipLevel();
      // SkipLevel leaves the board lost, so this flag alone carries the skip to the loop's end and
      // to out.won.
      if (r == rules::Refusal::NONE) *skipped = true;
      return r;
    }
    case Kind::HINT:
      b.Hint();
      return rules::Refusal::NONE;
    case Kind::TUTORIAL:
      b.SetTutorial(c.value != 0);
      return rules::Refusal::NONE;
  }
  return rules::Refusal::NOT_STARTED;
}
}  // namespace

ReplayResult replay(const StageLevel& level, const GameRecord& record, const ReplayLimits& limits,
                    const rules::Settings& settings) {
  using SteadyClock = std::chrono::steady_clock;
  const auto began = SteadyClock::now();
  ReplayResult out;
  const auto& cmds = record.commands;
  // Both size limits are checked before a board is made, so a record over them costs next to
  // nothing.
  if (cmds.size() > limits.maxCommands) {
    out.error = ReplayError::TOO_MANY_COMMANDS;
    return out;
  }
  const int64_t lastFrame = cmds.empty() ? 0 : cmds.back().frame;
  if (lastFrame > limits.maxFrames) {
    out.error = ReplayError::TOO_LONG;
    return out;
  }
  rules::Board b;
  // The result is read from the board itself, so no events need storing.
  b.recordEvents(false);
  b.start(level, settings, record.boosters, record.seed, rules::StartClock::Level(record.frameSeconds));
  bool skipped = false;
  size_t k = 0;
  int64_t frame = 0;
  auto fail = [&out](ReplayError e, std::string detail) {
    out.error = e;
    out.detail = std::move(detail);
  };
  // Gives every command of this frame and phase; false when one was refused or out of order.
  auto giveAt = [&](rules::FramePhase phase) {
    // k lives outside the lambda and just moves forward, so each call goes on where the last one
    // stopped.
    for (; k < cmds.size(); ++k) {
      const rules::LoggedCommand& c = cmds[k];
      if (c.frame > frame || (c.frame == frame && c.phase > phase)) return true;
      if (c.frame < frame || c.phase < phase) {
        fail(ReplayError::OUT_OF_ORDER, "command " + std::to_string(k) + " comes before the one ahead of it");
        return false;
      }
      if (rules::Refusal r = give(b, c, &skipped); r != rules::Refusal::NONE) {
        fail(ReplayError::COMMAND_REFUSED,
             "command " + std::to_string(k) + " in frame " + std::to_string(frame) + ": " + rules::describe(r));
        return false;
      }
    }
    return true;
  };
  // The step of each frame after the first, from its runs.
  size_t run = 0;
  uint32_t inRun = 0;
  float step = record.frameSeconds;
  // Runs of {2 frames, 0.016} and {1 frame, 0.033} give frames 1 and 2 the first step and frame 3
  // the second; frame 4 and later keep 0.033.
  auto nextStep = [&] {
    while (run < record.steps.size() && inRun >= record.steps[run].frames) ++run, inRun = 0;
    if (run < record.steps.size()) {
      step = record.steps[run].seconds;
      ++inRun;
    }
    return step;
  };
  for (;; ++frame) {
    // start has already opened frame 0 with the record's first step.
    if (frame > 0) b.beginFrame(nextStep());
    if (!giveAt(rules::FramePhase::BEFORE_TICKS)) break;
    b.runFixedTicks();
    if (!giveAt(rules::FramePhase::BEFORE_TAPS)) break;
    b.finishFrameAfterTicks();
    if (!giveAt(rules::FramePhase::AFTER_TAPS)) break;
    // An ended level doesn't stop the replay while commands remain, since a lost one may still be
    // kept going or skipped.
    if (k == cmds.size() && (b.Ended() || skipped)) break;
    if (k == cmds.size() && frame - lastFrame > limits.maxFramesAfterLastCommand) {
      fail(ReplayError::NOT_ENDED,
           "the level had not ended " + std::to_string(frame - lastFrame) + " frames after the last command");
      break;
    }
    // The clock is read once in 256 frames to keep it out of the loop's cost, so a replay can run
    // a little past its limit.
    if ((frame & 255) == 0 && SteadyClock::now() - began > limits.maxTime) {
      fail(ReplayError::TIMED_OUT, "stopped at frame " + std::to_string(frame));
      break;
    }
  }
  // Filled in after a failure in the loop too, so callers must look at error before they use the
  // score or the win.
  out.frames = frame;
  out.score = b.score;
  out.won = b.Won() || skipped;
  out.stars = rules::StarsForScore(b.score, b.level().score_Star_1, b.level().score_Star_2, b.level().score_Star_3);
  return out;
}

}  // namespace proof
