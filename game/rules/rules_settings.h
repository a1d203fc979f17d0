#pragma once
// What the rules are told when a level starts: the tunables they read, the pre-level boosters
// chosen, and how their clock lines up with the frames of whoever runs them.

namespace rules {

// The tunables the rules read (the game's configuration holds the rest).
struct Settings {
  float swapTime = 0.2f;       // pause before the next pass, and other short waits
  float destroyTime = 0.25f;   // a piece's destroy animation
  float dropTime = 0.08f;      // seconds per cell of a fall
  float hintDelay = 5.0f;      // idle time before a hint shows
  int scoreItem = 10;          // a destroyed piece's points (times the pass's multiplier)
  int finishedScoreItem = 50;  // the same in the bonus phase of a won level
  bool showHint = true;
  int plusMoves = 5;  // the five-more-moves pre-level booster
};

struct PreLevelBoosters {
  bool fiveMoves = false;
  bool rainbow = false;
  bool bombBreaker = false;
};

// The frame a board is made in: its step, and the fixed-tick accumulator before that frame's
// ticks (a board made in the first frame of a fresh game starts at 0).
struct StartClock {
  float frameSeconds = 1.0f / 60;
  float fixedAccumulator = 0;
  // Where every level of the game starts, whatever ran before it: as a level opened in the
  // second frame of a fresh game (one frame's time accumulated, no tick run yet).
  static StartClock Level(float frameSeconds = 1.0f / 60) { return {frameSeconds, frameSeconds}; }
};

}  // namespace rules
