// The tap on the board while an in-level booster is armed, the five booster effects, and the
// pre-level boosters placed when the board has been made.
#include "board_model.h"

namespace rules {

namespace {
// Seconds between two pieces of a line sweep. The wait follows the last piece too, so nine entries
// take about 0.9 s.
constexpr float kSweepStep = 0.1f;
}  // namespace

// Raises an event only when the mark really changes; a null cell or a repeated call does nothing.
void Board::markOven(Cell* c, bool on) {
  if (!c || c->ovenActive == on) return;
  c->ovenActive = on;
  Event e = ev(EventKind::OVEN_MARKED);
  e.cell = OrderOnBoard(c);
  e.value = on ? 1 : 0;
  raise(e);
}

void Board::spendBooster() {
  // Read before disarming, so the event can still name the booster that was spent.
  const BOOSTER_TYPE used = booster_;
  DisarmBooster();
  Event e = ev(EventKind::BOOSTER_USED);
  e.booster = used;
  raise(e);
}

void Board::boosterHit(Piece* p) {
  if (!p) return;
  // A booster that reaches a rainbow piece first clears a random level colour with it.
  if (p->type == ITEM_TYPE::ITEM_COLORCONE) DestroyItemsSameColor(randomColor());
  Destroy(p, false);
}

// Fires the armed booster at the tapped piece. Single, column, row and rainbow act on one tap and
// are spent here; the oven needs two taps and is spent at the end of its own step. A tap that does
// not suit the booster returns without spending it: a collectible for the first four, or anything
// but a cookie for the rainbow.
void Board::DestroyBoosterItems(Piece* p) {
  if (!p) return;
  if (!IsCollectible(p->type) && booster_ != BOOSTER_TYPE::OVEN_BREAKER) {
    if (booster_ == BOOSTER_TYPE::RAINBOW_BREAKER && !IsCookie(p->type)) return;
    switch (booster_) {
      case BOOSTER_TYPE::SINGLE_BREAKER:
        lockSwap_ = true;
        DestroySingleBooster(p);
        break;
      case BOOSTER_TYPE::COLUMN_BREAKER:
        lockSwap_ = true;
        startStep(DestroyLineBooster(p->id, true));
        break;
      case BOOSTER_TYPE::ROW_BREAKER:
        lockSwap_ = true;
        startStep(DestroyLineBooster(p->id, false));
        break;
      case BOOSTER_TYPE::RAINBOW_BREAKER:
        lockSwap_ = true;
        DestroyRainbowBooster(p);
        break;
      default:
        return;  // not an in-level booster
    }
    const BOOSTER_TYPE used = booster_;
    spendBooster();
    Event e = ev(EventKind::BOOSTER_FIRED);
    e.booster = used;
    raise(e);
    return;
  }
  if (booster_ == BOOSTER_TYPE::OVEN_BREAKER && Movable(*p)) startStep(DestroyOvenBooster(p->id));
}

void Board::DestroySingleBooster(Piece* p) {
  HideHint();
  sound("SingleBoosterAudio");
  boosterHit(p);
  DestroyMatches();
}

// Takes ids, not pointers, because the board goes on changing during the waits; each piece is
// looked up when its turn comes. One that has gone by then is passed over by boosterHit but still
// takes its 0.1 s, which keeps the sweep's pace even. Matches are looked for once, after the whole
// line.
Step Board::sweepBooster(std::vector<PieceId> line) {
  runningSweeps_ += 1;
  for (PieceId id : line) {
    boosterHit(piece(id));
    co_await wait::seconds(kSweepStep);
  }
  runningSweeps_ -= 1;
  DestroyMatches();
}

namespace {
std::vector<PieceId> ids(const std::vector<Piece*>& line) {
  std::vector<PieceId> out;
  out.reserve(line.size());
  // A gap in the line becomes id 0, so the list keeps the line's length and the sweep pauses there
  // as well.
  for (const Piece* p : line) out.push_back(p ? p->id : 0);
  return out;
}
}  // namespace

Step Board::DestroyLineBooster(PieceId id, bool column) {
  HideHint();
  sound(column ? "ColumnBoosterAudio" : "RowBoosterAudio");
  // The line is fixed here, before the first wait, so pieces that fall into it later are not
  // added. If the tapped piece has no cell, the sweep gets an empty line and goes straight to
  // DestroyMatches.
  const Cell* n = nodeOf(piece(id));
  Step sweep = sweepBooster(!n ? std::vector<PieceId>{} : ids(column ? ColumnItems(n->j) : RowItems(n->i)));
  co_await sweep;
}

void Board::DestroyRainbowBooster(Piece* p) {
  HideHint();
  sound("RainbowBoosterAudio");
  DestroyItemsSameColor(p->color);
}

// Runs once per tap. The first tap stores and marks a piece, a second tap on the same piece takes
// that back, and a tap on another piece swaps the two. Neither of the first two outcomes spends
// the booster.
Step Board::DestroyOvenBooster(PieceId id) {
  const PieceId second = id;
  HideHint();
  Piece* item = piece(id);
  Piece* first = piece(ovenTouchItem_);
  // Also true when the piece chosen earlier has since left the board; this tap then counts as a
  // first one.
  if (!first) {
    ovenTouchItem_ = id;
    markOven(nodeOf(item), true);
    sound("ButtonClickAudio");
    co_return;
  }
  if (first == item) {
    markOven(nodeOf(item), false);
    ovenTouchItem_ = 0;
    sound("ButtonClickAudio");
    co_return;
  }
  const PieceId firstId = first->id;
  lockSwap_ = true;
  {
    Event e = ev(EventKind::BOOSTER_FIRED);
    e.booster = BOOSTER_TYPE::OVEN_BREAKER;
    raise(e);
  }
  markOven(nodeOf(item), true);
  sound("OvenBoosterAudio");
  sound("ButtonClickAudio");
  const float t = settings_.swapTime;
  // Both positions are copied before either motion is added, so each piece heads for where the
  // other stood.
  const Vec3 a = first->position, b = item->position;
  for (auto [who, to] : {std::pair{firstId, b}, std::pair{second, a}}) {
    Motion m;
    m.kind = MotionKind::MOVE;
    m.piece = who;
    m.path = {to};
    m.duration = t;
    addMotion(std::move(m));
  }
  co_await wait::seconds(t);

  // Pointers from before the wait may be stale, so both pieces and their cells are looked up again
  // by id.
  Piece* p = piece(firstId);
  Piece* q = piece(second);
  Cell* np = nodeOf(p);
  Cell* nq = nodeOf(q);
  markOven(np, false);
  markOven(nq, false);
  // If either piece vanished during the motion, nothing is exchanged, yet the booster is still
  // spent below.
  if (p && q && np && nq) {
    // A cell and its piece point at each other, so all four links change together: p, which stood
    // in np, now belongs to nq, and q to np.
    np->item = q->id;
    nq->item = p->id;
    p->cell = OrderOnBoard(nq);
    q->cell = OrderOnBoard(np);
    changed();
    p->position = NodeLocalPosition(nq->i, nq->j);
    q->position = NodeLocalPosition(np->i, np->j);
    raisePiece(EventKind::PIECE_MOVED, p);
    raisePiece(EventKind::PIECE_MOVED, q);
  }
  co_await wait::endOfFrame();
  ovenTouchItem_ = 0;
  spendBooster();
  co_await wait::seconds(0.1f);
  DestroyMatches();
}

// Picks from the pool in board order and draws a random number only if the pool is not empty. Both
// affect the random sequence, so a replay depends on them.
Piece* Board::randomMovableCookie() {
  std::vector<Piece*> pool;
  for (Cell& c : cells_)
    if (Piece* p = itemOf(&c); p && IsCookie(p->type) && Movable(*p)) pool.push_back(p);
  if (pool.empty()) return nullptr;
  return pool[static_cast<size_t>(rng_.range(0, static_cast<int>(pool.size())))];
}

// The order is fixed, since the rainbow and the bomb each draw a random piece and swapping them
// would give another board. These calls are not logged, unlike those through UsePreLevelBooster.
void Board::BeginBooster(const PreLevelBoosters& boosters) {
  if (boosters.fiveMoves) applyPreLevelBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES);
  if (boosters.rainbow) applyPreLevelBooster(BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER);
  if (boosters.bombBreaker) applyPreLevelBooster(BOOSTER_TYPE::BEGIN_BOMB_BREAKER);
}

Refusal Board::UsePreLevelBooster(BOOSTER_TYPE kind) {
  const Refusal r = applyPreLevelBooster(kind);
  if (r == Refusal::NONE) logCommand(LoggedCommand::Kind::PRE_LEVEL_BOOSTER, -1, kind);
  return r;
}

// Refuses unless the level has started, is still at frame 0 and has not used this booster. Each
// kind has its own bit in preLevelUsed_: five moves and then the bomb give 1 | 4 = 5, which still
// leaves the rainbow's 2 free.
Refusal Board::applyPreLevelBooster(BOOSTER_TYPE kind) {
  const int bit = kind == BOOSTER_TYPE::BEGIN_FIVE_MOVES        ? 1
                  : kind == BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER ? 2
                  : kind == BOOSTER_TYPE::BEGIN_BOMB_BREAKER    ? 4
                                                                : 0;
  if (!started_) return Refusal::NOT_STARTED;
  if (bit == 0) return Refusal::NOT_PRE_LEVEL_BOOSTER;
  if (clock_.frame != 0) return Refusal::LEVEL_UNDER_WAY;
  if (preLevelUsed_ & bit) return Refusal::ALREADY_USED;
  // Set before a piece is looked for, so a booster that finds none is still refused as
  // ALREADY_USED on a second try. Its event then carries 0 where a spent one carries 1.
  preLevelUsed_ = static_cast<uint8_t>(preLevelUsed_ | bit);
  auto spent = [this](BOOSTER_TYPE kind, bool yes) {
    Event e = ev(EventKind::PRE_LEVEL_BOOSTER);
    e.booster = kind;
    e.value = yes ? 1 : 0;
    raise(e);
  };
  if (kind == BOOSTER_TYPE::BEGIN_FIVE_MOVES) {
    spent(kind, true);
    moveLeft_ += settings_.plusMoves;
    fiveMovesNotice_ = true;
    return Refusal::NONE;
  }
  // Nothing to turn into the special piece: the booster is kept for another level.
  Piece* p = randomMovableCookie();
  spent(kind, p != nullptr);
  if (p && kind == BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER) ChangeToRainbow(p);
  if (p && kind == BOOSTER_TYPE::BEGIN_BOMB_BREAKER) ChangeToBombBreaker(p);
  return Refusal::NONE;
}

}  // namespace rules
