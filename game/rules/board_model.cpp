// The board's lifecycle, its clock and frame, the commands and what they check, and reading.
#include "board_model.h"

#include <algorithm>

namespace rules {

const char* describe(Refusal r) {
  switch (r) {
    case Refusal::NONE:
      return "taken";
    case Refusal::NOT_STARTED:
      return "the board has no level";
    case Refusal::NOT_WAITING:
      return "the board is not waiting for the player";
    case Refusal::LOCKED:
      return "a tap is still resolving";
    case Refusal::NO_MOVES_LEFT:
      return "no moves are left";
    case Refusal::BOOSTER_ARMED:
      return "a booster is armed";
    case Refusal::NO_BOOSTER_ARMED:
      return "no booster is armed";
    case Refusal::NOT_IN_LEVEL_BOOSTER:
      return "not an in-level booster";
    case Refusal::OTHER_BOOSTER_ARMED:
      return "another booster is armed";
    case Refusal::NO_SUCH_CELL:
      return "no such cell";
    case Refusal::NO_PIECE:
      return "no piece there";
    case Refusal::LEVEL_ENDED:
      return "the level has ended";
    case Refusal::NOT_LOST:
      return "the level is not lost";
    case Refusal::BAD_AMOUNT:
      return "the amount must be 1 or more";
    case Refusal::NOT_PRE_LEVEL_BOOSTER:
      return "not a pre-level booster";
    case Refusal::LEVEL_UNDER_WAY:
      return "the level is under way";
    case Refusal::ALREADY_USED:
      return "that booster is on this level already";
  }
  return "?";
}

namespace {
// The kinds PressBooster and ArmBooster take; others are refused before the board changes.
constexpr BOOSTER_TYPE kInLevel[] = {BOOSTER_TYPE::SINGLE_BREAKER, BOOSTER_TYPE::ROW_BREAKER,
                                     BOOSTER_TYPE::COLUMN_BREAKER, BOOSTER_TYPE::RAINBOW_BREAKER,
                                     BOOSTER_TYPE::OVEN_BREAKER};
bool inLevelBooster(BOOSTER_TYPE kind) {
  return std::find(std::begin(kInLevel), std::end(kInLevel), kind) != std::end(kInLevel);
}
}  // namespace

Board::Board() = default;

Board::~Board() {
  // The sequences refer to the board: they go first.
  steps_.clear();
}

void Board::start(const StageLevel& level, const Settings& settings, const PreLevelBoosters& boosters,
                  Random::State random, StartClock clock) {
  // A board plays one level: a second start changes nothing, so a new game needs a new Board.
  if (started_) return;
  started_ = true;
  level_ = level;
  settings_ = settings;
  // Set before the board is generated and the boosters begin, so that what they draw follows from
  // the given state. A replay depends on this order.
  rng_.setState(random);
  frameSeconds_ = clock.frameSeconds;
  fixedAccumulator_ = clock.fixedAccumulator;
  // start opens the first frame itself. Commands given before the first beginFrame belong to that
  // frame, ahead of its ticks.
  inFrame_ = true;
  phase_ = FramePhase::BEFORE_TICKS;
  if (log_) {
    // The first frame's step is kept on its own; steps holds the frames that beginFrame opens.
    log_->frameSeconds = clock.frameSeconds;
    log_->steps.clear();
  }
  fiveMovesNotice_ = false;
  preLevelUsed_ = 0;

  state_ = GAME_STATE::PREPARING_LEVEL;
  moveLeft_ = level_.moves;
  // Target slots count from 1.
  for (int slot = 1; slot <= 4; ++slot) targetSlot(slot) = level_.targetAmount(slot);
  UpdateScoreTargets();
  GenerateBoard();
  BeginBooster(boosters);
  startStep(StartTargetPopup());
  // A tutorial switched on before the level started is part of how it starts.
  if (tutorial_) logCommand(LoggedCommand::Kind::TUTORIAL, -1, BOOSTER_TYPE::NONE, 1);
}

// --- the clock

void Board::beginFrame(float seconds) {
  if (!started_) return;
  if (steps_.hosted())
    flushRemoved();
  else if (inFrame_)
    finishFrame();
  // Set after the last frame is finished, because runFixedTicks still needs that frame's own step.
  frameSeconds_ = seconds;
  clock_.time += seconds;
  ++clock_.frame;
  inFrame_ = true;
  phase_ = FramePhase::BEFORE_TICKS;
  if (log_) {
    // Equal steps in a row share one run: three frames of 1/60 and one of 1/30 log as {3, 1/60}
    // and {1, 1/30}. The comparison is exact, and a run whose count is full is followed by a new
    // one.
    if (!log_->steps.empty() && log_->steps.back().seconds == seconds && log_->steps.back().frames < UINT32_MAX)
      ++log_->steps.back().frames;
    else
      log_->steps.push_back({1, seconds});
  }
}

// Runs the rest of an open frame and does nothing on a closed one. A caller that has already
// called runFixedTicks must go on with finishFrameAfterTicks, or the frame's time is added twice.
void Board::finishFrame() {
  if (!started_ || !inFrame_) return;
  runFixedTicks();
  finishFrameAfterTicks();
}

void Board::finishFrameAfterTicks() {
  if (!started_ || !inFrame_) return;
  // Most frames of a waiting board have nothing to run but their clock.
  if (queuedTaps_.empty() && motions_.empty() && removed_.empty() && !steps_.anyDue()) {
    // The shortcut sets the phase that runTaps would have set, so a command logged afterwards gets
    // the same place either way.
    phase_ = FramePhase::AFTER_TAPS;
    inFrame_ = false;
    return;
  }
  // Taps go first so that the work they start can run in this same frame. Removed pieces go last,
  // so the sequences and motions before them can still read them.
  runTaps();
  steps_.resumeFrame();
  runMotions();
  steps_.resumeEndOfFrame();
  flushRemoved();
  inFrame_ = false;
}

void Board::runFixedTicks() {
  // What is left over carries to the next frame: a step worth two and a half ticks runs two and
  // keeps the half.
  fixedAccumulator_ += frameSeconds_;
  const bool flights = steps_.anyWaitingFor(WaitKind::FixedTick);
  // The small tolerance keeps rounding in the sum from pushing a due tick into the next frame.
  while (fixedAccumulator_ >= kFixedSeconds - 1e-6f) {
    fixedAccumulator_ -= kFixedSeconds;
    // Ticks are counted even when no sequence waits for one.
    ++clock_.fixedTicks;
    if (flights) steps_.resumeFixedTick();
  }
  phase_ = FramePhase::BEFORE_TAPS;
}

void Board::runTaps() {
  // Set before the early return, so the phase moves on in frames without taps too.
  phase_ = FramePhase::AFTER_TAPS;
  if (queuedTaps_.empty()) return;
  std::vector<PieceId> taps;
  // The queue is emptied before the taps run, so a tap queued meanwhile waits for the next call
  // and can't disturb this loop.
  taps.swap(queuedTaps_);
  // Several taps in one frame run as the pieces' own updates would: oldest piece first.
  std::stable_sort(taps.begin(), taps.end());
  for (PieceId id : taps) {
    Piece* p = piece(id);
    // The piece may have gone since its tap was queued.
    if (!p) continue;
    // Read when the tap runs, not when it was queued: a booster armed in between turns a waiting
    // tap into a booster's use.
    if (booster_ != BOOSTER_TYPE::NONE)
      DestroyBoosterItems(p);
    else
      RunTap(id);
  }
}

void Board::flushRemoved() {
  if (removed_.empty()) return;
  std::vector<PieceId> gone;
  // Swapped out first, so that removals added while this runs are kept for the next flush.
  gone.swap(removed_);
  for (PieceId id : gone) {
    Piece* p = piece(id);
    if (!p) continue;
    // Work the piece still held ends with it.
    if (p->holdsDestroy) --destroying_;
    // Settling reads these counters. Without giving back the piece's share the board would look
    // busy for good, and WaitsForPlayer would stay false.
    if (p->holdsDrop) --dropping_;
    // Sequences and motions know the piece by its id, so they are stopped before the piece itself
    // goes.
    steps_.stopAll(id);
    for (auto& m : motions_)
      if (m->piece == id) m->stopped = true;
    // Just the slot is emptied: ids are indexes into pieces_, so the vector must not be closed up.
    pieces_[id].reset();
  }
  // Trimmed once after the loop, so Pieces lists no emptied slot.
  std::erase_if(live_, [this](PieceId id) { return !pieces_[id]; });
}

// --- events

void Board::raise(Event e) {
  // The helpers below ask this as well, to save building an event nobody takes.
  if (!heard()) return;
  e.frame = clock_.frame;
  if (recordEvents_) events_.push_back(e);
  // Called at once, in the middle of the board's step and after the event is stored, so a listener
  // sees the board as it is at that moment.
  if (listener_) listener_(listenerContext_, e);
}

void Board::raiseValue(EventKind kind, int value) {
  if (!heard()) return;
  Event e = ev(kind);
  e.value = value;
  raise(e);
}

void Board::raisePiece(EventKind kind, const Piece* p) {
  if (!heard()) return;
  Event e = ev(kind);
  // Without a piece the event goes out with the fields ev gave it.
  if (p) {
    e.piece = p->id;
    e.cell = p->cell;
    e.type = p->type;
    e.color = p->color;
    e.at = p->position;
  }
  raise(e);
}

void Board::raiseNotice(EventKind kind, BoardNotice notice) {
  if (!heard()) return;
  Event e = ev(kind);
  e.notice = notice;
  raise(e);
}

void Board::sound(const char* operation) {
  if (!heard()) return;
  Event e = ev(EventKind::SOUND);
  e.sound = operation;
  raise(e);
}

void Board::effect(Effect what, int color, Vec3 at, float degrees) {
  if (!heard()) return;
  Event e = ev(EventKind::EFFECT);
  e.effect = what;
  e.color = color;
  e.at = at;
  e.degrees = degrees;
  raise(e);
}

void Board::problem(const char* line, bool error) {
  if (!heard()) return;
  Event e = ev(EventKind::PROBLEM);
  // A problem's text travels in the sound field, and value tells an error (1) from a lesser notice
  // (0).
  e.sound = line;
  e.value = error ? 1 : 0;
  raise(e);
}

// --- the generator

ITEM_TYPE Board::randomItems() {
  ITEM_TYPE t = RandomItems(level_, rng_);
  // The problem is only reported; NONE still goes back to the caller.
  if (t == ITEM_TYPE::NONE) problem("No piece colour with a positive weight in this level", true);
  return t;
}

int Board::randomColor() { return FamilyColor(randomItems()); }

ITEM_TYPE Board::randomRockets() {
  ITEM_TYPE t = RandomRockets(level_, rng_);
  if (t == ITEM_TYPE::NONE) problem("No rocket toy colour with a positive weight in this level", true);
  return t;
}

// --- commands

bool Board::acceptsTaps() const { return state_ == GAME_STATE::WAITING_USER_SWAP && !lockSwap_ && moveLeft_ >= 1; }

// The first check that fails names the reason. A tap needs a move left even when a booster is
// armed.
Refusal Board::tapRefusal(const Piece* p) const {
  if (!started_) return Refusal::NOT_STARTED;
  if (!p) return Refusal::NO_PIECE;
  if (state_ != GAME_STATE::WAITING_USER_SWAP) return Refusal::NOT_WAITING;
  if (lockSwap_) return Refusal::LOCKED;
  if (moveLeft_ < 1) return Refusal::NO_MOVES_LEFT;
  return Refusal::NONE;
}

Refusal Board::TapCell(int i, int j) {
  if (!started_) return Refusal::NOT_STARTED;
  const Cell* c = GetNode(i, j);
  if (!c) return Refusal::NO_SUCH_CELL;
  // A place off the board and a cell without a piece get different refusals; the second comes from
  // TapPiece.
  return TapPiece(c->item);
}

Refusal Board::TapPiece(PieceId id) {
  const Piece* p = piece(id);
  if (Refusal r = tapRefusal(p); r != Refusal::NONE) return r;
  if (booster_ == BOOSTER_TYPE::NONE) {
    // A touch clears the rocket toys' memory of the last one made.
    movingGingerbread_ = false;
    generatingGingerbread_ = false;
    skipGenerateGingerbread_ = false;
  }
  // An accepted tap is only queued; runTaps carries it out later in the frame, and until then
  // CancelTap can take it back.
  queuedTaps_.push_back(id);
  // Logged by cell and not by id, which is how the record and TapCell name it.
  logCommand(LoggedCommand::Kind::TAP, p->cell);
  return Refusal::NONE;
}

void Board::CancelTap(PieceId id) {
  // Takes out every queued tap of this piece. With none queued, as when the tap has already run,
  // nothing is logged.
  if (std::erase(queuedTaps_, id) == 0) return;
  const Piece* p = piece(id);
  logCommand(LoggedCommand::Kind::CANCEL_TAP, p ? p->cell : -1);
}

void Board::logCommand(LoggedCommand::Kind kind, int cell, BOOSTER_TYPE booster, int value) {
  if (!log_) return;
  LoggedCommand c;
  c.frame = clock_.frame;
  // Once a frame is closed the clock still shows its number, so a command between frames counts as
  // the end of the frame just finished.
  c.phase = inFrame_ ? phase_ : FramePhase::AFTER_TAPS;
  c.kind = kind;
  c.cell = cell;
  c.booster = booster;
  c.value = value;
  log_->commands.push_back(c);
}

void Board::SetTutorial(bool on) {
  // Before the start there is no frame to log it in; start logs a tutorial that is already on.
  if (started_) logCommand(LoggedCommand::Kind::TUTORIAL, -1, BOOSTER_TYPE::NONE, on ? 1 : 0);
  tutorial_ = on;
}

void Board::CollectKind(ITEM_TYPE type, int color, Vec3 from) {
  Piece p;
  p.type = type;
  p.color = color;
  p.position = from;
  // The piece is a local with no cell and is gone when this returns, so CollectItem must not keep
  // the pointer.
  CollectItem(&p);
}

Refusal Board::PressBooster(BOOSTER_TYPE kind) {
  if (!started_) return Refusal::NOT_STARTED;
  if (!inLevelBooster(kind)) return Refusal::NOT_IN_LEVEL_BOOSTER;
  if (state_ != GAME_STATE::WAITING_USER_SWAP) return Refusal::NOT_WAITING;
  if (lockSwap_) return Refusal::LOCKED;
  // The other buttons are not pressable while one booster is armed.
  if (booster_ != BOOSTER_TYPE::NONE && booster_ != kind) return Refusal::OTHER_BOOSTER_ARMED;
  // A press doesn't arm the booster: booster_ changes in ArmBooster, which is logged as a command
  // of its own.
  dropTime_ = kind == BOOSTER_TYPE::OVEN_BREAKER ? 0 : 1;
  logCommand(LoggedCommand::Kind::PRESS_BOOSTER, -1, kind);
  return Refusal::NONE;
}

Refusal Board::ArmBooster(BOOSTER_TYPE kind) {
  if (!inLevelBooster(kind)) return Refusal::NOT_IN_LEVEL_BOOSTER;
  // The board's state isn't asked for, unlike in PressBooster, so a booster can be armed while a
  // popup holds the board.
  if (ended_ != LevelEnd::NO) return Refusal::LEVEL_ENDED;
  booster_ = kind;
  logCommand(LoggedCommand::Kind::ARM_BOOSTER, -1, kind);
  return Refusal::NONE;
}

void Board::DisarmBooster() {
  // Logged even when nothing is armed.
  logCommand(LoggedCommand::Kind::DISARM_BOOSTER);
  // A half-made oven swap goes with the oven, so a later one starts afresh.
  if (booster_ == BOOSTER_TYPE::OVEN_BREAKER)
    if (Piece* first = piece(ovenTouchItem_)) {
      if (Cell* n = nodeOf(first)) markOven(n, false);
      ovenTouchItem_ = 0;
    }
  booster_ = BOOSTER_TYPE::NONE;
}

Refusal Board::PauseForPopup() {
  if (state_ != GAME_STATE::WAITING_USER_SWAP) return Refusal::NOT_WAITING;
  // Taps and booster presses are refused in this state until ResumeAfterPopup.
  state_ = GAME_STATE::OPENING_POPUP;
  logCommand(LoggedCommand::Kind::PAUSE);
  return Refusal::NONE;
}

Refusal Board::ResumeAfterPopup() {
  // A won or lost level, and the bonus phase, keep their own state.
  if (ended_ != LevelEnd::NO) return Refusal::LEVEL_ENDED;
  if (state_ == GAME_STATE::PRE_WIN_AUTO_PLAYING) return Refusal::NOT_WAITING;
  state_ = GAME_STATE::WAITING_USER_SWAP;
  logCommand(LoggedCommand::Kind::RESUME);
  return Refusal::NONE;
}

Refusal Board::KeepPlaying(int moves) {
  if (ended_ != LevelEnd::LOST) return Refusal::NOT_LOST;
  if (moves < 1) return Refusal::BAD_AMOUNT;
  logCommand(LoggedCommand::Kind::KEEP_PLAYING, -1, BOOSTER_TYPE::NONE, moves);
  ended_ = LevelEnd::NO;
  // Set, not added: a grant of 5 goes on with exactly 5 moves.
  moveLeft_ = moves;
  raiseValue(EventKind::MOVES_GRANTED, moveLeft_);
  state_ = GAME_STATE::WAITING_USER_SWAP;
  checkHintCall_ = 0;
  // Comes after the state is waiting again, so the search starts on a board the player can use.
  startHintSearch();
  return Refusal::NONE;
}

Refusal Board::SkipLevel(int* stars) {
  if (ended_ != LevelEnd::LOST) return Refusal::NOT_LOST;
  // Stars go by the score alone. The level stays lost here, so counting the skip as a win is the
  // caller's part, as replay does.
  star_ = StarsForScore(score_, level_.score_Star_1, level_.score_Star_2, level_.score_Star_3);
  if (stars) *stars = star_;
  logCommand(LoggedCommand::Kind::SKIP_LEVEL);
  return Refusal::NONE;
}

void Board::Hint() {
  if (!started_) return;
  // Logged so that a replay starts the search at the same point of the same frame.
  logCommand(LoggedCommand::Kind::HINT);
  startHintSearch();
}

// --- whole resolutions

bool Board::RunUntilWaiting(int maxFrames) {
  for (int k = 0; k < maxFrames; ++k) {
    // Asked before each frame, so a board that already waits runs none, and a maxFrames of 0 only
    // reports.
    if (WaitsForPlayer() || Ended()) return true;
    frame();
  }
  return WaitsForPlayer() || Ended();
}

Resolution Board::Resolve(const Command& command, int maxFrames) {
  Resolution r;
  // Marked before the command, so the events it raises at once are part of the answer as well as
  // those of the frames after it.
  const size_t first = events_.size();
  switch (command.kind) {
    case Command::Kind::TAP:
      r.refused = TapCell(command.i, command.j);
      break;
    case Command::Kind::PRESS_BOOSTER:
      r.refused = PressBooster(command.booster);
      break;
    case Command::Kind::ARM_BOOSTER:
      r.refused = ArmBooster(command.booster);
      break;
    case Command::Kind::DISARM_BOOSTER:
      DisarmBooster();
      break;
    case Command::Kind::PRE_LEVEL_BOOSTER:
      r.refused = UsePreLevelBooster(command.booster);
      break;
    case Command::Kind::WAIT:
      // A wait runs exactly its own count of frames; maxFrames and an ended level don't cut it
      // short.
      for (int k = 0; k < command.frames; ++k) frame();
      r.frames = command.frames;
      break;
  }
  if (r.refused == Refusal::NONE && command.kind != Command::Kind::WAIT) {
    // The command lands in the next frame; then the board resolves it.
    frame();
    r.frames = 1;
    // One frame has already run, so a taken command costs at least one, even with a maxFrames of
    // 0.
    for (; r.frames < maxFrames && !WaitsForPlayer() && !Ended(); ++r.frames) frame();
  }
  r.ended = Ended();
  r.events.assign(events_.begin() + static_cast<std::ptrdiff_t>(first), events_.end());
  return r;
}

// --- reading

bool Board::AnyTargetLeft() const {
  for (int left : targetLeft_)
    if (left != 0) return true;
  return false;
}

bool Board::Settling() const {
  // Each counter goes up when a piece of work begins and must come down when it ends or is cut
  // off; one left above zero keeps the board from ever waiting.
  return passesRefilling_ > 0 || runningSweeps_ > 0 || runningColorClears_ > 0 || destroying_ > 0 || dropping_ > 0 ||
         flying_ > 0;
}

bool Board::WaitsForPlayer() const {
  // Stricter than acceptsTaps, which doesn't ask about Settling: a tap can be taken while other
  // pieces still move, but the board counts as waiting only when all is still.
  if (!started_ || state_ != GAME_STATE::WAITING_USER_SWAP || lockSwap_ || moveLeft_ <= 0 || Settling()) return false;
  for (const Cell& c : cells_)
    if (const Piece* p = itemOf(&c); p && (p->destroying || p->dropping)) return false;
  return true;
}

const Piece* Board::PieceAt(int i, int j) const { return itemOf(GetNode(i, j)); }

std::vector<const Piece*> Board::Pieces() const {
  std::vector<const Piece*> out;
  out.reserve(live_.size());
  for (PieceId id : live_) out.push_back(pieces_[id].get());
  return out;
}

float Board::FlightProgress(int flight) const {
  // Flights count from 1, so flight 1 is flights_[0]. A number out of range gives -1, the same as
  // a landed flight.
  if (flight < 1 || static_cast<size_t>(flight) > flights_.size()) return -1;
  const Flight& f = flights_[static_cast<size_t>(flight - 1)];
  return f.landed ? -1 : f.progress;
}

// --- dressing a board by hand

bool Board::Dress(int i, int j, ITEM_TYPE type) {
  Piece* p = itemOf(node(i, j));
  if (!p) return false;
  // Colour first, so ChangeType already finds the new one on the piece.
  p->color = ColorOf(type);
  p->next = ITEM_TYPE::NONE;
  ChangeType(p, type);
  return true;
}

void Board::DressCounters(std::optional<int> moves, std::optional<int> score,
                          std::optional<std::array<int, 4>> targets) {
  // Values left out keep what they had. Nothing is raised, so a listener doesn't hear of the
  // change.
  if (moves) moveLeft_ = *moves;
  if (score) score_ = *score;
  if (targets) targetLeft_ = *targets;
}

}  // namespace rules
