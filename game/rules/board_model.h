#pragma once
// The board's rules as a model: the cells, pieces, blockers, targets and moves of one level as
// plain data, driven by commands and its own clock, reporting what happens as events. It knows
// no engine, no frame loop and no picture; the scene's board draws it, bots and tools play it
// alone, and the same rules can replay a posted game.
//
// Playing it:
//
//   rules::Board board;
//   board.start(level, settings, {}, seedState, clock);  // the opening begins, in frame 0
//   board.UsePreLevelBooster(BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER);  // only in frame 0
//   board.frame();                                   // one frame of 1/60 s
//   while (!board.WaitsForPlayer() && !board.Ended()) board.frame();
//   if (board.TapCell(4, 4) == rules::Refusal::NONE) ...   // taken in the next frame's play phase
//   for (const rules::Event& e : board.events()) ...      // what happened, in order
//   board.clearEvents();
//
// or, a command and everything it sets off at once:
//
//   rules::Resolution r = board.Resolve(rules::Command::Tap(4, 4));  // until the board waits again
//
// Time. The board keeps its own clock of frames: `beginFrame(dt)` moves it on and
// `finishFrame()` runs that frame (fixed ticks, the taps, the step sequences, the animations,
// the end of the frame); `frame(dt)` is both. A scene calls beginFrame as soon as its frame
// starts (commands from buttons land in that frame, as they do on screen) and runs the frame's
// phases from its board's update (hostSteps below). The rules' outcomes depend on the timing of
// the game's animations (a pass waits for falls, flights and polls of 0.1 s, the board chains
// refill passes while the player thinks, markers fly on fixed ticks of 0.02 s, the hint search
// draws from the generator): what a board does is a function of its start (level, settings,
// generator, the fixed-tick phase of StartClock) and the frames at which the commands arrive,
// nothing else.
//
// Commands are checked before they act: each returns Refusal::NONE when taken, or why not, and a
// refused command changes nothing. They are a tap (TapCell, TapPiece), a pre-level booster
// (UsePreLevelBooster), an in-level booster (PressBooster for one that acts at once, ArmBooster
// for one aimed by the next tap), a popup's hold (PauseForPopup, ResumeAfterPopup) and the lost
// level's choices (KeepPlaying, SkipLevel); Command and Resolve() carry the player's ones for
// records of games. Reading is free: the counters below, Cells(), PieceAt().
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board_types.h"
#include "command_log.h"
#include "piece_kinds.h"
#include "rules_events.h"
#include "rules_math.h"
#include "rules_random.h"
#include "rules_settings.h"
#include "stage_level.h"
#include "steps.h"

// Tests set up a level's state directly where reaching it by play would take long.
struct BoardTestAccess;

namespace rules {

enum class Refusal : uint8_t {
  NONE,         // taken
  NOT_STARTED,  // the board has no level yet
  NOT_WAITING,  // the board is not waiting for the player (opening, a pass, a popup, the end)
  LOCKED,       // a tap is still resolving
  NO_MOVES_LEFT,
  BOOSTER_ARMED,  // a booster is armed: the tap goes to it (tap the booster's way)
  NO_BOOSTER_ARMED,
  NOT_IN_LEVEL_BOOSTER,
  OTHER_BOOSTER_ARMED,
  NO_SUCH_CELL,
  NO_PIECE,
  LEVEL_ENDED,
  NOT_LOST,  // only a lost level can be played on or skipped
  BAD_AMOUNT,
  NOT_PRE_LEVEL_BOOSTER,
  LEVEL_UNDER_WAY,  // a pre-level booster after the level's first frame
  ALREADY_USED,     // that pre-level booster is on this level already
};
const char* describe(Refusal r);

struct Piece {
  PieceId id = 0;
  ITEM_TYPE type = ITEM_TYPE::NONE;
  int color = 0;
  ITEM_TYPE next = ITEM_TYPE::NONE;  // what it leaves when its destruction completes
  BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
  bool nextSound = true;
  bool destroying = false;
  bool dropping = false;
  int cell = -1;  // the cell it belongs to (board order), -1 for none
  // Where it is drawn (board units) and how big (1, down to 0 as it is destroyed).
  Vec3 position{};
  float scale = 1;
  bool removed = false;  // its destruction completed: gone at the end of the frame

  // --- the rules' own bookkeeping
  std::vector<Vec3> dropPath;
  Vec3 dropEnd{};
  PieceId swapItem = 0;
  uint64_t matchStamp = 0;
  bool holdsDestroy = false, holdsDrop = false;
};

struct Cell {
  int i = 0, j = 0;
  TILE_TYPE tile = TILE_TYPE::NONE;
  WAFFLE_TYPE waffle = WAFFLE_TYPE::NONE;
  LOCK_TYPE cage = LOCK_TYPE::NONE;
  PieceId item = 0;
  bool ovenActive = false;
  // The cells around, by (row step + 1) * 3 + (column step + 1); -1 past the board's edge.
  int32_t around[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool CanStoreItem() const { return tile == TILE_TYPE::LIGHT_TILE || tile == TILE_TYPE::DARD_TILE; }
  bool CanGoThrough() const { return tile != TILE_TYPE::NONE; }
  bool NoTile() const { return tile == TILE_TYPE::NONE || tile == TILE_TYPE::PASS_THROUGH; }
};

// A player's action, for Resolve() and for records of games.
struct Command {
  enum class Kind : uint8_t { TAP, PRESS_BOOSTER, ARM_BOOSTER, DISARM_BOOSTER, WAIT, PRE_LEVEL_BOOSTER };
  Kind kind = Kind::TAP;
  int i = 0, j = 0;
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  int frames = 0;  // WAIT: frames with no command
  static Command Tap(int i, int j) { return {Kind::TAP, i, j, BOOSTER_TYPE::NONE, 0}; }
  static Command PressBooster(BOOSTER_TYPE b) { return {Kind::PRESS_BOOSTER, 0, 0, b, 0}; }
  static Command ArmBooster(BOOSTER_TYPE b) { return {Kind::ARM_BOOSTER, 0, 0, b, 0}; }
  static Command Wait(int frames) { return {Kind::WAIT, 0, 0, BOOSTER_TYPE::NONE, frames}; }
  static Command PreLevelBooster(BOOSTER_TYPE b) { return {Kind::PRE_LEVEL_BOOSTER, 0, 0, b, 0}; }
};

struct Resolution {
  Refusal refused = Refusal::NONE;
  int frames = 0;  // frames run until the board waited for the player again (or ended)
  bool ended = false;
  std::vector<Event> events;
};

class Board {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60;
  static constexpr float kFixedSeconds = 0.02f;
  static constexpr float kNodeSize = 0.96f;
  // A marker's flight to its target slot, in the units of its curve; a lone marker takes
  // 0.4 x 2.25 s.
  static constexpr float kMarkerFlightLength = 0.4f;
  static float MarkerFlightSpeed(int flying) { return static_cast<float>(flying) * 0.25f + 2.0f; }

  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Lays out the level (pieces drawn from the generator), applies the pre-level boosters and
  // starts the opening; the board stands in frame 0, which finishFrame() completes. Once only.
  void start(const StageLevel& level, const Settings& settings, const PreLevelBoosters& boosters, Random::State random,
             StartClock clock = {});
  bool started() const { return started_; }

  // --- the clock
  void beginFrame(float seconds);
  void finishFrame();
  void frame(float seconds = kFrameSeconds) {
    beginFrame(seconds);
    finishFrame();
  }
  const Clock& clock() const { return clock_; }

  // --- a scene that runs step sequences of its own hosts the rules' (steps.h), and runs each
  // frame in its phases: beginFrame; runPlayPhase (fixed ticks, taps); the step sequences, the
  // rules' among the scene's, each resumed by the host; runAnimationPhase; the end of the frame
  // (the host resumes the sequences waiting for it). Pieces destroyed go at the next beginFrame.
  void hostSteps(Steps::Host host, void* context) { steps_.setHost(host, context); }
  WaitKind stepWait(StepId id) const { return steps_.waitOf(id); }
  bool stepEnded(StepId id) const { return steps_.ended(id); }
  bool stepDue(StepId id) const { return steps_.due(id); }
  void resumeStep(StepId id) { steps_.resume(id); }
  void runPlayPhase() {
    runFixedTicks();
    runTaps();
  }
  // The play phase in its two halves, for a scene whose pieces took their taps after the
  // fixed ticks and other screens' steps of the frame.
  void runFixedTicks();
  void runTaps();
  void runAnimationPhase() { runMotions(); }
  // The rest of a frame whose fixed ticks ran (runFixedTicks): what finishFrame() does after
  // them, for a replay that gives commands between the two.
  void finishFrameAfterTicks();
  // The part of the frame being run, for the command log.
  FramePhase phase() const { return phase_; }
  // Every command taken from now on is appended here (null: none); start() names the first
  // frame's step. The board never reads it.
  void logCommands(CommandLog* log) { log_ = log; }

  // --- commands
  // A tap on the piece in cell (i, j), or on a piece (by id, as a pointer finds it); with a
  // booster armed it goes to the booster. Taken in the play phase of the frame being run, or of
  // the next frame when called between frames.
  Refusal TapCell(int i, int j);
  Refusal TapPiece(PieceId piece);
  // A tap taken this frame whose press was let go over the same piece before its turn came:
  // it does not happen (the touch's other effects stay).
  void CancelTap(PieceId piece);
  // A booster chosen before the level (BEGIN_FIVE_MOVES, BEGIN_RAINBOW_BREAKER: a random plain
  // piece becomes a rainbow piece, BEGIN_BOMB_BREAKER: one becomes a bomb): only in the level's
  // first frame, once each. start() with PreLevelBoosters applies them the same way. A rainbow
  // or bomb with no plain piece to turn is taken but not spent (its event says so).
  Refusal UsePreLevelBooster(BOOSTER_TYPE kind);
  // A booster bar button: checks it may act, and resets the score multiplier as a new move.
  Refusal PressBooster(BOOSTER_TYPE kind);
  Refusal ArmBooster(BOOSTER_TYPE kind);
  void DisarmBooster();
  // A popup over the level (a booster's shop, the pause popup) holds the board while it is open.
  Refusal PauseForPopup();
  Refusal ResumeAfterPopup();
  // After a lost level: go on with `moves` more moves, or have the level counted as won with the
  // score reached (the stars for it are returned in *stars).
  Refusal KeepPlaying(int moves);
  Refusal SkipLevel(int* stars = nullptr);
  // Starts the hint search (the tutorial hands the turn back this way).
  void Hint();
  // The level's tutorial is on: at each turn it shows its next page instead of the hint.
  void SetTutorial(bool on);

  // A command and everything it sets off: runs frames of 1/60 s from the next one until the
  // board waits for the player again, the level ends, or `maxFrames` ran out.
  Resolution Resolve(const Command& command, int maxFrames = 60 * 600);
  // Frames until the board waits for the player or the level ended; false when `maxFrames` ran out.
  bool RunUntilWaiting(int maxFrames = 60 * 600);

  // --- the level's state
  const GAME_STATE& state = state_;
  const bool& lockSwap = lockSwap_;
  const int& moveLeft = moveLeft_;
  const int& dropTime = dropTime_;
  const int& score = score_;
  const int& star = star_;
  const std::array<int, 4>& targetLeft = targetLeft_;
  const BOOSTER_TYPE& booster = booster_;
  const int& checkHintCall = checkHintCall_;
  const int& showHintCall = showHintCall_;
  const int& matching = matching_;
  const int& passesRefilling = passesRefilling_;
  const int& runningSweeps = runningSweeps_;
  const int& runningColorClears = runningColorClears_;
  // Breakers and rainbow pieces set off since the player's last tap.
  const int& specialsFiredThisMove = specialsFiredThisMove_;
  const int& hintSearches = hintSearches_;
  const int& preWinAutoPlays = preWinAutoPlays_;
  int TargetLeft(int slot) const { return slot >= 1 && slot <= 4 ? targetLeft_[static_cast<size_t>(slot - 1)] : 0; }
  bool AnyTargetLeft() const;
  int destroyingItems() const { return destroying_; }
  int droppingItems() const { return dropping_; }
  int flyingItems() const { return flying_; }
  // A pass, sweep or colour clear is still changing the board, or pieces are in flight.
  bool Settling() const;
  // The board takes a tap now and nothing moves: what the driver's settle waits for.
  bool WaitsForPlayer() const;
  bool Won() const { return ended_ == LevelEnd::WON; }
  bool Lost() const { return ended_ == LevelEnd::LOST; }
  bool Ended() const { return ended_ != LevelEnd::NO; }
  PieceId ovenTouchItem() const { return ovenTouchItem_; }
  // The pieces of the hint found last.
  const std::vector<PieceId>& HintPieces() const { return hintItems_; }
  bool tutorial() const { return tutorial_; }
  // The level as played: the hint search shuffles its colours in place.
  const StageLevel& level() const { return level_; }
  const Settings& settings() const { return settings_; }

  // --- the board
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int NodeOrder(int i, int j) const { return i * columns_ + j; }
  const std::vector<Cell>& Cells() const { return cells_; }
  const Cell* GetNode(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
    return &cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
  }
  // The piece of a cell, or of an id; null when none (or gone).
  const Piece* PieceAt(int i, int j) const;
  const Piece* PieceById(PieceId id) const { return id < pieces_.size() ? pieces_[id].get() : nullptr; }
  // Every piece alive, those in no cell included (by id).
  std::vector<const Piece*> Pieces() const;
  const std::vector<PieceId>& PieceIds() const { return live_; }
  // Where a cell's centre is, in board units.
  Vec3 NodeLocalPosition(int i, int j);
  // A piece of this kind may move: its kind moves and it is not caged.
  bool Movable(const Piece& p) const {
    return rules::Movable(p.type) && !(p.cell >= 0 && cells_[static_cast<size_t>(p.cell)].cage == LOCK_TYPE::LOCK_1);
  }
  // One list per cell whose group has at least `matches` pieces, in row-major order (a group of
  // n pieces is listed n times).
  // (Searches mark the pieces they take, bookkeeping of their own: they count as reading.)
  std::vector<std::vector<const Piece*>> GetMatches(FIND_DIRECTION direction, int matches) const;
  // Every group a tap clears (two or more), once each, from its first cell in board order.
  std::vector<std::vector<const Piece*>> Groups() const;
  // The group of a cell's piece when it has at least `matches`, empty when smaller, nothing
  // when the cell has no piece or its piece never groups.
  std::optional<std::vector<const Piece*>> FindMatches(int i, int j, FIND_DIRECTION direction, int matches) const;
  // The flight of a marker: its progress along its curve (0 before it starts, up to
  // kMarkerFlightLength), or a negative number once it has landed.
  float FlightProgress(int flight) const;

  // --- the events since the last clear
  const std::vector<Event>& events() const { return events_; }
  void clearEvents() { events_.clear(); }
  // Whether events are kept for events() (a bot that only reads the board can do without).
  void recordEvents(bool on) { recordEvents_ = on; }
  // Every event goes to this the moment it happens, as well: a scene plays them as they come,
  // and may answer with a command at once, as a screen answers the board's signals.
  using Listener = void (*)(void* context, const Event&);
  void setListener(Listener listener, void* context) {
    listener_ = listener;
    listenerContext_ = context;
  }

  // --- the generator: a scene shares the game's one generator with the board, draw for draw
  Random::State randomState() const { return rng_.state(); }
  void setRandomState(Random::State s) { rng_.setState(s); }

  // Counts a piece of this kind toward the targets as its destruction would (its marker flies
  // from `from`); for the screens' own tests.
  void CollectKind(ITEM_TYPE type, int color, Vec3 from);

  // --- for tests and showcases: a board dressed by hand
  // The piece of cell (i, j) becomes one of `type` (its colour with it); no event but PIECE_CHANGED.
  bool Dress(int i, int j, ITEM_TYPE type);
  void DressCounters(std::optional<int> moves, std::optional<int> score, std::optional<std::array<int, 4>> targets);
  void DressState(GAME_STATE s) { state_ = s; }
  void DressStar(int s) { star_ = s; }
  void DressLost() {
    state_ = GAME_STATE::OPENING_POPUP;
    ended_ = LevelEnd::LOST;
  }

 private:
  friend struct ::BoardTestAccess;
  enum class LevelEnd { NO, WON, LOST };
  enum class MotionKind : uint8_t { MOVE, MOVE_PATH, SCALE };
  enum class MotionCall : uint8_t { NONE, DESTROY, DROP };
  struct Motion {
    MotionKind kind = MotionKind::MOVE;
    MotionCall call = MotionCall::NONE;
    PieceId piece = 0;
    bool drop = false;  // a fall (stopped when the piece is sent elsewhere)
    std::vector<Vec3> path;
    float duration = 0;
    float elapsed = 0, waited = 0;
    bool begun = false, stopped = false;
    Vec3 startPos{};
    float startScale = 1;
    std::vector<Vec3> points;
  };
  struct Flight {
    bool started = false, landed = false;
    double startTime = 0;
    float speed = 0;
    float progress = 0;
  };

  // --- plumbing
  void logCommand(LoggedCommand::Kind kind, int cell = -1, BOOSTER_TYPE booster = BOOSTER_TYPE::NONE, int value = 0);
  void startHintSearch() { startStep(CheckHint()); }
  Refusal applyPreLevelBooster(BOOSTER_TYPE kind);
  Piece* piece(PieceId id) { return id < pieces_.size() ? pieces_[id].get() : nullptr; }
  Piece* itemOf(const Cell* c) { return c ? piece(c->item) : nullptr; }
  const Piece* itemOf(const Cell* c) const { return c ? PieceById(c->item) : nullptr; }
  Cell* node(int row, int column) { return const_cast<Cell*>(static_cast<const Board&>(*this).GetNode(row, column)); }
  Cell* nodeOf(const Piece* p) { return p && p->cell >= 0 ? &cells_[static_cast<size_t>(p->cell)] : nullptr; }
  Cell* around(const Cell* c, int di, int dj) {
    const int32_t k = c ? c->around[(di + 1) * 3 + dj + 1] : -1;
    return k < 0 ? nullptr : &cells_[static_cast<size_t>(k)];
  }
  int OrderOnBoard(const Cell* c) const { return c->i * columns_ + c->j; }
  static Event ev(EventKind kind) {
    Event e;
    e.kind = kind;
    return e;
  }
  // Stamps the event with the frame, keeps it and tells the listener.
  void raise(Event e);
  // Someone keeps or hears events: otherwise they are not even made.
  bool heard() const { return recordEvents_ || listener_; }
  void raiseValue(EventKind kind, int value);
  void raisePiece(EventKind kind, const Piece* p);
  void raiseNotice(EventKind kind, BoardNotice notice);
  void sound(const char* operation);
  void effect(Effect what, int color, Vec3 at, float degrees = 0);
  void problem(const char* line, bool error);
  void startStep(Step s, StepOwner owner = 0) { steps_.start(owner, std::move(s)); }
  void runMotions();
  void flushRemoved();
  int& targetSlot(int slot) { return targetLeft_[static_cast<size_t>(slot - 1)]; }
  bool acceptsTaps() const;
  Refusal tapRefusal(const Piece* p) const;
  ITEM_TYPE randomItems();
  int randomColor();
  ITEM_TYPE randomRockets();

  // --- generation (model_generation.cpp)
  void GenerateBoard();
  void CalculateFirstNodePosition();
  void GenerateItem(Cell* n, ITEM_TYPE type);
  Piece* InstantiateItem(Cell* n, ITEM_TYPE type);
  Vec3 ColumnFirstItemPosition(int i, int j) const;
  void ChangeType(Piece* p, ITEM_TYPE to);

  // --- groups (model_groups.cpp)
  // A group being built: the pieces in the order the fill took them, each marked with the
  // group's stamp, so asking whether a piece is in already costs one comparison.
  struct MatchMap {
    std::vector<Piece*>& pieces;
    uint64_t stamp;
    bool contains(const Piece* p) const { return p && p->matchStamp == stamp; }
  };
  void FindMoreMatches(Cell* n, int color, MatchMap& countedNodes, FIND_DIRECTION direction);
  std::optional<std::vector<Piece*>> FindMatchesOf(Cell* n, FIND_DIRECTION direction, int matches);
  // Every group of two or more once, from its first cell in board order (as the first of its
  // copies in Matches), appended to `pieces` with one span (first, count) per group.
  void GroupsOnce(std::vector<Piece*>& pieces, std::vector<std::pair<uint32_t, uint32_t>>& spans);
  // The size of the group of a cell's piece (0 when it holds none that groups).
  int GroupSize(Cell* n);
  std::vector<std::vector<Piece*>> Matches(FIND_DIRECTION direction, int matches);
  // A standing group's piece that becomes special (its top-left one), with the side its first
  // neighbour in the group lies on (1 right, 2 below, 0 neither); null when one is marked already.
  Piece* markedSide(Piece* const* combine, size_t size, int* side);
  void SetColRowBreakerCombine(Piece* const* combine, size_t size);
  void SetRainbowCombine(Piece* const* combine, size_t size);
  uint64_t nextStamp() { return ++lastStamp_; }

  // --- the tap and the pass (model_pass.cpp)
  void RunTap(PieceId id);
  void OnStartSwap(Piece* p);
  void OnCompleteSwap(Piece* p);
  void DestroyMatches();
  Step DestroyMatchesPass();
  void NextTurn();
  void EndWon();
  void EndLost();
  Step StartTargetPopup();
  Step Plus5MovesPopup();

  // --- destruction and special pieces (model_destroy.cpp)
  void Destroy(Piece* p, bool forced = false);
  void OnStartDestroy(Piece* p);
  void OnCompleteDestroy(Piece* p);
  Step ResetDestroying(PieceId id);
  void Explode(Piece* p);
  void SpecialTap(Piece* p);
  void destroyAll(const std::vector<Piece*>& list);
  std::vector<Piece*> ColumnItems(int column);
  std::vector<Piece*> RowItems(int row);
  std::vector<Piece*> ItemAround(const Cell* c);
  std::vector<Piece*> XCrossItems(const Cell* c);
  std::vector<Piece*> GetListItems();
  void DestroyItemsSameColor(int color);
  Step StartDestroySameColorList();
  Step DestroyWholeBoard();
  void glowAndDestroy(Piece* p);
  void ChangeSpriteAndType(Piece* p, int itemColor);
  void ChangeToRainbow(Piece* p);
  void ChangeToBombBreaker(Piece* p);
  void SetRandomNextType(Piece* p);
  void ChangeToGingerbread(Piece* p, ITEM_TYPE check);

  // --- drop and refill (model_drop.cpp)
  void Drop();
  void SetDropTargets();
  void GenerateNewItems(bool IsDrop, Vec3 pos);
  void Move();
  void DropItems();
  void DropPiece(Piece* p);
  void OnCompleteDrop(Piece* p);
  void movePiece(Piece* p, Cell* from, Cell* to);
  bool CanGenerateNewItem(const Cell* c);
  Cell* GetSourceNode(const Cell* c);
  std::vector<Vec3> GetMovePath(const Cell* c);
  void addMotion(Motion m);
  void stopDrops(PieceId id);

  // --- blockers, collectibles and targets (model_blockers.cpp)
  void CollectItem(Piece* p);
  void CollectAt(int slot, TARGET_TYPE what, ITEM_TYPE type, int color, Vec3 from);
  Step CollectItemAnim(int flight, int slot);
  int ChooseTargetSlot(TARGET_TYPE type, int color);
  void WaffleExplode(Cell* c);
  void CageExplode(Cell* c);
  void DestroyNeighborItems(Piece* p);
  void damageNeighbours(Piece* p, bool (*qualifies)(const Piece&, int color));
  bool CheckGenerateMarshmallow();
  int MarshmallowOnBoard() const;
  std::optional<std::vector<ITEM_TYPE>> CheckGenerateCollectible() const;
  int CollectibleOnBoard(int color) const;
  bool hasTarget(TARGET_TYPE type) const;
  bool CollectCollectible();
  bool GenerateGingerbread();
  int GingerbreadOnBoard() const;
  void UpdateScoreTargets();

  // --- hints (model_hints.cpp)
  Step CheckHint();
  Step ShowHint();
  void HideHint();
  bool GetHintByRainbowItem();
  bool GetHintByBreaker();
  bool GetHintByColor();
  void CheckHintNode(Cell* c, int color);
  std::vector<int>& Shuffle(std::vector<int>& list);
  void NoMoveRegenerate();
  bool MakeColorPair();

  // --- boosters (model_boosters.cpp)
  void DestroyBoosterItems(Piece* p);
  void boosterHit(Piece* p);
  void DestroySingleBooster(Piece* p);
  Step sweepBooster(std::vector<PieceId> line);
  // The column (or row) booster's sweep through the line of the piece it was aimed at.
  Step DestroyLineBooster(PieceId id, bool column);
  void DestroyRainbowBooster(Piece* p);
  Step DestroyOvenBooster(PieceId id);
  void spendBooster();
  void BeginBooster(const PreLevelBoosters& boosters);
  Piece* randomMovableCookie();
  void markOven(Cell* c, bool on);

  // --- the end of a won level (model_win.cpp)
  Step PreWinAutoPlay();
  Step settleDestroying();
  Step settleDropping();
  Step flyStar(Vec3 to);
  std::vector<Piece*> GetRandomItems(int number);
  std::vector<Piece*> GetAllSpecialItems();
  void SaveLevelInfo();

  // --- state
  bool started_ = false;
  StageLevel level_;
  Settings settings_;
  Random rng_;
  Clock clock_;
  float frameSeconds_ = kFrameSeconds;
  float fixedAccumulator_ = 0;
  bool inFrame_ = false;  // between beginFrame and finishFrame
  FramePhase phase_ = FramePhase::BEFORE_TICKS;
  CommandLog* log_ = nullptr;
  Steps steps_{clock_};
  std::vector<std::unique_ptr<Motion>> motions_, spareMotions_;
  std::vector<Flight> flights_;
  std::vector<Event> events_;
  bool recordEvents_ = true;
  Listener listener_ = nullptr;
  void* listenerContext_ = nullptr;
  std::vector<PieceId> queuedTaps_;

  int rows_ = 0, columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<std::unique_ptr<Piece>> pieces_;  // by id; ids are never used again
  std::vector<PieceId> live_;                   // the ids of the pieces alive, in order
  std::vector<PieceId> removed_;
  Vec3 firstNodePosition_{};
  uint64_t lastStamp_ = 0;
  // Counts every change to what groups and falls depend on (a cell's piece, a piece's kind,
  // colour, mark or destruction, a cage): a pass on an unchanged board finds what the last one
  // found, and a refill that did nothing does nothing again.
  uint64_t boardVersion_ = 1;
  uint64_t groupsSeenAt_ = 0, refillIdleAt_ = 0;
  int tapping_ = 0;
  void changed() { ++boardVersion_; }
  // The group search's scratch: each cell's groupable colour (-1: none) and the last fill that
  // took it.
  std::vector<int> groupColor_, groupSeen_, groupStack_, groupCells_;
  int groupFill_ = 0;
  std::vector<Piece*> passPieces_;
  std::vector<std::pair<uint32_t, uint32_t>> passGroups_;
  void readGroupColors();
  void fillGroup(int start);

  GAME_STATE state_ = GAME_STATE::PREPARING_LEVEL;
  bool lockSwap_ = false;
  int moveLeft_ = 0;
  int dropTime_ = 0;
  int score_ = 0;
  int star_ = 0;
  std::array<int, 4> targetLeft_{};
  BOOSTER_TYPE booster_ = BOOSTER_TYPE::NONE;
  int checkHintCall_ = 0;
  int showHintCall_ = 0;
  PieceId ovenTouchItem_ = 0;
  int matching_ = 0;
  bool movingGingerbread_ = false;
  bool generatingGingerbread_ = false;
  bool skipGenerateGingerbread_ = false;
  int specialsFiredThisMove_ = 0;
  int skipGingerbreadCount_ = 0;
  std::vector<PieceId> sameColorList_;
  PieceId touchedItem_ = 0, swappedItem_ = 0;
  std::vector<PieceId> hintItems_;
  int passesRefilling_ = 0;
  int runningSweeps_ = 0;
  int runningColorClears_ = 0;
  GAME_STATE stateBeforeColorClears_ = GAME_STATE::WAITING_USER_SWAP;
  int destroying_ = 0, dropping_ = 0, flying_ = 0;
  LevelEnd ended_ = LevelEnd::NO;
  bool tutorial_ = false;
  bool noMatchesShowing_ = false;
  bool fiveMovesNotice_ = false;
  uint8_t preLevelUsed_ = 0;  // a bit per pre-level booster
  int hintSearches_ = 0;
  int preWinAutoPlays_ = 0;
};

}  // namespace rules
