// Destroying one piece (its animation, what it sets off, its score and what takes its place),
// special pieces (the tap that fires them, their explosions, the colour clear and the
// whole-board sweep) and the in-place kind changes.
#include <cstdlib>

#include "board_model.h"

namespace rules {

namespace {
bool isColRow(ITEM_TYPE t) { return IsColumnBreaker(t) || IsRowBreaker(t); }
}  // namespace

// Only marks the piece and queues a shrinking motion. The effects come later: runMotions calls
// OnStartDestroy on that motion's first step and OnCompleteDestroy on its last. A null piece, a
// collectible without force, and a piece already being destroyed are ignored.
void Board::Destroy(Piece* p, bool forced) {
  if (!p) return;
  if (IsCollectible(p->type) && !forced) return;
  if (p->destroying) return;
  // Set before anything else, because blasts reach back to their own source: a row breaker is in
  // its own RowItems list, and this flag turns that second call into a no-op.
  p->destroying = true;
  changed();
  Cell* n = nodeOf(p);
  if (n && n->cage != LOCK_TYPE::NONE) {
    CageExplode(n);  // the cage takes the hit; the piece stays
    return;
  }
  // destroying_ counts the pieces that have holdsDestroy set; OnCompleteDestroy gives the count
  // back through the same flag. A caged piece returned above, so it takes no hold.
  destroying_ += 1;
  p->holdsDestroy = true;
  Motion m;
  m.kind = MotionKind::SCALE;
  m.call = MotionCall::DESTROY;
  m.piece = p->id;
  m.duration = settings_.destroyTime;
  addMotion(std::move(m));
}

// Runs on the first step of the destroy motion, while the piece is still in its cell, so the
// waffle and the neighbours can be found from it. Explode comes last; the motions its blast adds
// are first stepped in the next runMotions call.
void Board::OnStartDestroy(Piece* p) {
  raisePiece(EventKind::DESTROY_STARTED, p);
  if (Cell* n = nodeOf(p)) WaffleExplode(n);
  CollectItem(p);
  DestroyNeighborItems(p);
  // A piece counts as special through its type or through an effect set on it, so a plain cookie
  // carrying ROW_EFFECT counts too.
  if (p->effect != BREAKER_EFFECT::NORMAL || IsSpecial(p->type)) {
    ++specialsFiredThisMove_;
    Event e = ev(EventKind::SPECIAL_FIRED);
    e.piece = p->id;
    e.type = p->type;
    raise(e);
  }
  Explode(p);
}

// The effect outranks the type: COLUMN_EFFECT and ROW_EFFECT clear a line whatever the piece is,
// any other value except NORMAL ends without a blast, and only NORMAL goes on to the choice by
// type.
void Board::Explode(Piece* p) {
  const ITEM_TYPE t = p->type;
  auto column = [&] {
    sound("ColRowBreakerExplodeAudio");
    if (Cell* n = nodeOf(p)) destroyAll(ColumnItems(n->j));
    // The beam is drawn only for a real column breaker; another piece with COLUMN_EFFECT clears
    // the column without it.
    if (IsColumnBreaker(p->type)) {
      effect(Effect::STRIPED, p->color, p->position);
      effect(Effect::STRIPE_BEAM, p->color, p->position, 0);
    }
  };
  auto row = [&] {
    sound("ColRowBreakerExplodeAudio");
    if (Cell* n = nodeOf(p)) destroyAll(RowItems(n->i));
    if (IsRowBreaker(p->type)) {
      effect(Effect::STRIPED, p->color, p->position);
      effect(Effect::STRIPE_BEAM, p->color, p->position, 90);
    }
  };
  if (p->effect == BREAKER_EFFECT::COLUMN_EFFECT) return column();
  if (p->effect == BREAKER_EFFECT::ROW_EFFECT) return row();
  if (p->effect != BREAKER_EFFECT::NORMAL) return;
  if (IsCookie(t)) {
    sound("CookieCrushAudio");
    effect(Effect::PIECE_BURST, p->color, p->position);
  } else if (IsGingerbread(t)) {
    sound("GingerbreadExplodeAudio");
    effect(Effect::PIECE_BURST, p->color, p->position);
  } else if (IsChocolate(t)) {
    sound("ChocolateExplodeAudio");
    effect(Effect::MINE_BURST, p->color, p->position);
  } else if (IsMarshmallow(t)) {
    sound("MarshmallowExplodeAudio");
    effect(Effect::CRATE_BURST, p->color, p->position);
  } else if (IsRockCandy(t)) {
    sound("RockCandyExplodeAudio");
    effect(Effect::PIECE_BURST, p->color, p->position);
  } else if (IsCollectible(t)) {
    sound("CollectibleExplodeAudio");
  } else if (IsBombBreaker(t)) {
    sound("BombExplodeAudio");
    // The list holds the bomb itself as well, which Destroy passes over because it is already
    // marked.
    if (Cell* n = nodeOf(p)) destroyAll(ItemAround(n));
    effect(Effect::BOMB_BURST, p->color, p->position);
  } else if (IsXBreaker(t)) {
    sound("ColRowBreakerExplodeAudio");
    if (Cell* n = nodeOf(p)) destroyAll(XCrossItems(n));
    effect(Effect::STRIPED, p->color, p->position);
    effect(Effect::STRIPE_BEAM, p->color, p->position, 45);
    effect(Effect::STRIPE_BEAM, p->color, p->position, -45);
  } else if (IsColumnBreaker(t)) {
    column();
  } else if (IsRowBreaker(t)) {
    row();
  } else if (t == ITEM_TYPE::ITEM_COLORCONE) {
    sound("RainbowExplodeAudio");
    effect(Effect::RAINBOW_BURST, p->color, p->position);
  }
}

// Runs when the shrinking ends: scores the piece, fills or empties its cell, then releases its
// holds and lists it as removed.
void Board::OnCompleteDestroy(Piece* p) {
  const bool finishing = state_ == GAME_STATE::PRE_WIN_AUTO_PLAYING;
  const int unit = finishing ? settings_.finishedScoreItem : settings_.scoreItem;
  // dropTime_ multiplies the score: at 3 with a unit of 10 the piece earns 30, and at 0 it earns
  // nothing. Drop sets it back to 0.
  score_ += dropTime_ * unit;
  {
    Event e = ev(EventKind::PIECE_SCORED);
    e.piece = p->id;
    e.at = p->position;
    e.value = dropTime_ * unit;
    raise(e);
  }
  UpdateScoreTargets();
  raiseValue(EventKind::SCORE_CHANGED, score_);

  Cell* n = nodeOf(p);
  // A chosen successor comes first, then a chocolate with a layer fewer, and only then is the cell
  // emptied. GenerateItem writes the new id into the cell itself, so the first two cases need no
  // clearing.
  if (n && p->next != ITEM_TYPE::NONE) {
    if (p->nextSound) {
      if (IsBombBreaker(p->next) || IsXBreaker(p->next))
        sound("BombBreakerAudio");
      else if (IsColumnBreaker(p->next) || IsRowBreaker(p->next))
        sound("ColRowBreakerAudio");
      else if (p->next == ITEM_TYPE::ITEM_COLORCONE)
        sound("RainbowAudio");
    }
    GenerateItem(n, p->next);
  } else if (n && IsChocolate(p->type) && p->type != ITEM_TYPE::MINE_1_LAYER) {
    // One layer less; the new mine sits exactly on the cell.
    GenerateItem(n, ToyMineOf(MineLayers(p->type) - 1));
  } else if (n && n->item == p->id) {
    n->item = 0;
    changed();
  }

  if (!p->destroying) return;
  if (p->holdsDestroy) {
    --destroying_;
    p->holdsDestroy = false;
  }
  // A piece destroyed in mid-fall still holds dropping_ as well. Both holds are released here, and
  // clearing holdsDrop keeps OnCompleteDrop from lowering the count a second time.
  if (p->dropping && p->holdsDrop) {
    --dropping_;
    p->holdsDrop = false;
  }
  // The flag lets a piece enter removed_ and be announced only once.
  if (!p->removed) {
    p->removed = true;
    removed_.push_back(p->id);
    raisePiece(EventKind::PIECE_REMOVED, p);
  }
}

// Takes an id, not a pointer, because the piece may be gone after the wait; it is looked up again
// and a missing one is skipped.
Step Board::ResetDestroying(PieceId id) {
  co_await wait::seconds(settings_.destroyTime);
  if (Piece* p = piece(id)) {
    p->destroying = false;
    changed();
  }
}

// --- the special tap: the piece is its own partner, so only the single-piece rules act

void Board::SpecialTap(Piece* p) {
  const PieceId id = p->id;
  if (p->type == ITEM_TYPE::ITEM_COLORCONE) {
    startStep(DestroyWholeBoard());
    Destroy(piece(id), false);
  }
  // Looked up again after the sweep and the destroy have been started, so the rest works on a
  // piece known to exist.
  p = piece(id);
  if (!p) return;
  if (isColRow(p->type)) {
    // Two breakers of a line would cross; one is its own pair and crosses nothing.
    p->effect = BREAKER_EFFECT::CROSS;
    p->effect = BREAKER_EFFECT::NONE;
    Destroy(p, false);
    DestroyMatches();
  }
  if (IsBombBreaker(p->type)) {
    Destroy(p, false);
    DestroyMatches();
  }
  if (IsXBreaker(p->type)) {
    Destroy(p, false);
    DestroyMatches();
  }
  // The same breaker has already gone through the line branch above. Destroy only queued a motion
  // there, and Explode reads the effect when that motion begins, so the value set here before then
  // decides which line is cleared.
  if (IsColumnBreaker(p->type)) {
    p->effect = BREAKER_EFFECT::COLUMN_EFFECT;
    DestroyMatches();
  }
  if (IsRowBreaker(p->type)) {
    p->effect = BREAKER_EFFECT::ROW_EFFECT;
    DestroyMatches();
  }
}

// --- what explosions reach

std::vector<Piece*> Board::ColumnItems(int column) {
  std::vector<Piece*> out;
  for (int i = 0; i < rows_; ++i) out.push_back(itemOf(node(i, column)));
  return out;
}

std::vector<Piece*> Board::RowItems(int row) {
  std::vector<Piece*> out;
  for (int j = 0; j < columns_; ++j) out.push_back(itemOf(node(row, j)));
  return out;
}

// The three by three block around the cell, its centre included. A cell in the corner of the board
// gives at most four entries, and empty cells give null.
std::vector<Piece*> Board::ItemAround(const Cell* c) {
  std::vector<Piece*> out;
  if (!c) return out;
  for (int i = c->i - 1; i <= c->i + 1; ++i)
    for (int j = c->j - 1; j <= c->j + 1; ++j)
      if (Cell* n = node(i, j)) out.push_back(itemOf(n));
  return out;
}

std::vector<Piece*> Board::XCrossItems(const Cell* c) {
  std::vector<Piece*> out;
  if (!c) return out;
  for (int r = 0; r < rows_; ++r) {
    // On the cell's own row both diagonals meet, so the centre is added once here instead of twice
    // below.
    if (r == c->i) {
      if (Piece* p = itemOf(node(r, c->j))) out.push_back(p);
      continue;
    }
    // The diagonals are as many columns away as rows: from row 3, column 4, row 1 gives a distance
    // of 2 and so columns 2 and 6. Unlike the other lists, this one holds no null.
    const int d = std::abs(r - c->i);
    if (Piece* p = itemOf(node(r, c->j - d))) out.push_back(p);
    if (Piece* p = itemOf(node(r, c->j + d))) out.push_back(p);
  }
  return out;
}

std::vector<Piece*> Board::GetListItems() {
  std::vector<Piece*> out;
  out.reserve(cells_.size());
  for (Cell& c : cells_) out.push_back(itemOf(&c));
  return out;
}

void Board::destroyAll(const std::vector<Piece*>& list) {
  // A rainbow piece first starts a colour clear of a random level colour; the exploding piece
  // is in its own list and already destroying.
  for (Piece* p : list) {
    if (!p) continue;
    if (p->type == ITEM_TYPE::ITEM_COLORCONE) DestroyItemsSameColor(randomColor());
    Destroy(p, false);
  }
}

void Board::glowAndDestroy(Piece* p) {
  effect(Effect::GLOW, p->color, p->position);
  Destroy(p, false);
}

// Adds to the shared list instead of replacing it, so overlapping clears work through one list. A
// piece listed twice does no harm, since the walk skips those already being destroyed.
void Board::DestroyItemsSameColor(int colour) {
  for (Piece* p : GetListItems())
    if (p && p->color == colour) sameColorList_.push_back(p->id);
  startStep(StartDestroySameColorList());
}

Step Board::StartDestroySameColorList() {
  // Overlapping clears each hold the board in DESTROYING_ITEMS; the state found by the first
  // one comes back when the last one ends, so play never stays stuck there.
  if (runningColorClears_++ == 0) stateBeforeColorClears_ = state_;
  state_ = GAME_STATE::DESTROYING_ITEMS;
  co_await wait::seconds(0.1f);
  // Walked by index with the size read each time, because another clear may lengthen the list
  // during the waits; iterators could be invalidated by that.
  for (size_t k = 0; k < sameColorList_.size(); ++k) {
    Piece* p = piece(sameColorList_[k]);
    // Skipped before the wait, so pieces already gone cost no time.
    if (!p || p->destroying) continue;
    glowAndDestroy(p);
    co_await wait::seconds(0.1f);
  }
  // Emptying the shared list also ends the loop of any other clear still walking it; the entries
  // up to here have been visited.
  sameColorList_.clear();
  if (--runningColorClears_ == 0) state_ = stateBeforeColorClears_;
  DestroyMatches();
}

// Sweeps from the left, one column each 0.2 seconds, so nine columns take 1.8 seconds. Each column
// is read when its turn comes, so the sweep hits whatever stands there by then.
Step Board::DestroyWholeBoard() {
  runningSweeps_ += 1;
  for (int j = 0; j < columns_; ++j) {
    // Destroy would refuse a collectible anyway; testing here also spares it the glow.
    for (Piece* p : ColumnItems(j))
      if (p && !IsCollectible(p->type)) glowAndDestroy(p);
    co_await wait::seconds(0.2f);
  }
  runningSweeps_ -= 1;
  DestroyMatches();
}

// --- in-place kind changes

void Board::ChangeSpriteAndType(Piece* p, int itemColor) {
  if (itemColor < 1 || itemColor > 6) return;
  ChangeType(p, CookieOf(itemColor));
}

void Board::ChangeToRainbow(Piece* p) {
  // ChangeType leaves the colour alone and raises the change event, so the colour must be set
  // first.
  p->color = 0;
  ChangeType(p, ITEM_TYPE::ITEM_COLORCONE);
}

void Board::ChangeToBombBreaker(Piece* p) {
  if (IsCookie(p->type)) ChangeType(p, GetBombBreaker(p->type));
}

// Leaves the piece as it is and only sets what OnCompleteDestroy will put in its cell.
void Board::SetRandomNextType(Piece* p) {
  if (!IsCookie(p->type)) return;
  changed();
  // The upper bound is exclusive, as in the other range calls that pick an index: 0 gives a column
  // breaker, 1 a row breaker and 2 a bomb.
  switch (rng_.range(0, 3)) {
    case 0:
      p->next = GetColumnBreaker(p->type);
      break;
    case 1:
      p->next = GetRowBreaker(p->type);
      break;
    default:
      p->next = GetBombBreaker(p->type);
      break;
  }
}

void Board::ChangeToGingerbread(Piece* p, ITEM_TYPE check) {
  if (IsGingerbread(p->type)) return;
  if (Cell* n = nodeOf(p)) {
    // The nearest playable cell above; a rocket toy there that can still fall keeps its place.
    for (int r = n->i - 1; r >= 0; --r) {
      Cell* above = node(r, n->j);
      if (!above || above->NoTile()) continue;
      if (Piece* q = itemOf(above); q && IsGingerbread(q->type) && Movable(*q)) return;
      break;
    }
  }
  sound("GingerbreadAudio");
  if (IsCookie(p->type)) effect(Effect::PIECE_BURST, p->color, p->position);
  if (!IsGingerbread(check)) return;
  p->color = ColorOf(check);
  // With the effect back to NORMAL, a later Explode goes by the new type and not by an old line
  // effect.
  p->effect = BREAKER_EFFECT::NORMAL;
  ChangeType(p, check);
}

}  // namespace rules
