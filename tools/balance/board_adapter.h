#pragma once
// The bot's only window on the board: a plain picture of the cells and the level's counters,
// a tap, and frames run until the board waits for the player again. Nothing else in the bot
// includes a board header, so a change to the board's insides is mended here alone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tc {
class Engine;
}

namespace balance {

enum class Kind { None, Plain, Column, Row, Bomb, Cross, Rainbow, Crate, Mine, Lego, Rocket, Collectible };

struct Cell {
  bool playable = false;  // can hold a piece
  bool passThrough = false;
  Kind kind = Kind::None;
  int color = 0;       // colour number; a collectible's number
  int mineLayers = 0;  // toy mines
  int waffle = 0;      // layers left
  bool cage = false;
  bool matchable = false;  // joins a tapped group of its colour
  bool movable = false;    // falls (not caged, not a mine or lego box)
};

// Target kinds as the level file numbers them.
enum TargetKind {
  kScore = 1,
  kItem = 2,
  kCrate = 3,
  kWaffle = 4,
  kCollectible = 5,
  kLineBreaker = 6,
  kBombBreaker = 7,
  kXBreaker = 8,
  kCage = 9,
  kRainbow = 10,
  kRocket = 11,
  kMine = 12,
  kLego = 13
};

struct Target {
  int kind = 0;  // 0: unused slot
  int color = 0;
  int amount = 0;
  int left = 0;
};

struct BoardView {
  int rows = 0, columns = 0;
  std::vector<Cell> cells;  // row-major
  Target targets[4];
  int moveLeft = 0;
  int score = 0;
  std::vector<int> exitColumns;  // collectibles leave from the bottom of these columns
  std::vector<int> exitCells;    // ... and from these cells
  std::vector<int> colors;       // the level's piece colours
  const Cell& at(int i, int j) const { return cells[static_cast<size_t>(i * columns + j)]; }
  bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < rows && j < columns; }
};

struct GameEnd {
  bool ended = false;
  bool won = false;
  int score = 0;
  int movesLeft = 0;  // when the targets were met, before the bonus turned them into breakers
  int taps = 0;
  int recolours = 0;       // boards without a move, recoloured
  int longestCascade = 0;  // most special pieces set off by one tap
  double gameSeconds = 0;
  // The board showed no change (state, lock, moves, score, targets) for a minute of game time,
  // or the game ran past its time cap: `stuckAt` says where it stood.
  bool stuck = false;
  std::string stuckAt;
};

// What a level file lays out, cell by cell, for drawing a picture of it: the picture resource
// of its tile, waffle, piece and cage (empty where none), and the level's colours.
struct LevelPicture {
  int rows = 0, columns = 0;
  std::vector<std::string> tile, waffle, item, cage;
  std::vector<int> colors;
  int moves = 0;
  std::string label;
};
bool readLevelPicture(const std::filesystem::path& file, LevelPicture& out, std::string* error);

// The pre-level boosters a game starts with.
struct Begin {
  bool fiveMoves = false, rainbow = false, bomb = false;
};

// The in-level boosters the bot aims (the oven, which swaps two pieces, it leaves alone).
enum class BoosterKind { Hammer, Column, Row, Rainbow };

// Plays games one after another, each on a fresh engine with the level reloaded.
class Session {
 public:
  struct Impl;
  explicit Session(std::vector<std::filesystem::path> resourceRoots);
  // Plays on an engine someone else made and runs (a window): `frame` runs one frame of it.
  // openHere() opens level `stage` (its shipped file) in that engine's play scene.
  Session(tc::Engine& engine, std::function<void()> frame);
  bool openHere(int stage, std::string* error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens a level file as level `stage` with this seed; false with the loader's reason.
  // `movesOverride` > 0 plays it with that many moves instead of the file's.
  bool open(const std::filesystem::path& levelFile, int stage, uint64_t seed, int movesOverride, std::string* error,
            Begin begin = {});
  // Runs a few frames with no tap (a board without a move recolours itself meanwhile).
  void idle(int frames);
  // Runs frames until the board takes a tap (true) or the level has ended (false).
  bool waitForPlayer();
  BoardView view() const;
  // Taps cell (i, j) as a finger would: a press for one frame, then the release.
  void tap(int i, int j);
  // Presses the booster's button and taps cell (i, j) with it armed: false (nothing spent) when
  // the board does not take the booster now.
  bool useBooster(BoosterKind kind, int i, int j);
  // After a loss, the lose popup's paid offer: play on with `moves` more moves. False when the
  // level is not lost.
  bool keepPlaying(int moves);
  const GameEnd& end() const { return end_; }
  // The star scores of the level open now.
  int starScore(int star) const;

 private:
  std::unique_ptr<Impl> impl_;
  GameEnd end_;
  void step();
  // Ends the game as stuck once the board has been unchanged for this long.
  static constexpr double kStuckSeconds = 60;
  void watchStuck();
};

}  // namespace balance
