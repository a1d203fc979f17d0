// Targets and the blockers a destruction reaches: counting a piece, waffle layer or cage toward
// a slot and flying its marker there; neighbour damage; what the refill may bring in; rocket
// toys and collectibles.
#include <algorithm>

#include "board_model.h"

namespace rules {

namespace {
// Blockers and collectibles are listed here so that damageNeighbours stops at them: a destroyed
// marshmallow does not go on to damage the marshmallow beside it.
bool sparesNeighbours(const Piece& p) {
  return IsMarshmallow(p.type) || IsGingerbread(p.type) || IsChocolate(p.type) || IsRockCandy(p.type) ||
         IsCollectible(p.type);
}

// What a destroyed piece of this kind counts toward.
TARGET_TYPE targetFor(ITEM_TYPE t) {
  if (IsCookie(t)) return TARGET_TYPE::ITEM;
  if (IsGingerbread(t)) return TARGET_TYPE::ROCKET;
  if (IsMarshmallow(t)) return TARGET_TYPE::BREAKABLE;
  if (IsColumnBreaker(t) || IsRowBreaker(t)) return TARGET_TYPE::COLUMN_ROW_BREAKER;
  if (IsBombBreaker(t)) return TARGET_TYPE::BOMB_BREAKER;
  if (IsXBreaker(t)) return TARGET_TYPE::X_BREAKER;
  if (t == ITEM_TYPE::ITEM_COLORCONE) return TARGET_TYPE::COLORCONE;
  if (IsRockCandy(t)) return TARGET_TYPE::ROCK_CANDY;
  if (IsChocolate(t)) return TARGET_TYPE::TOYMINE;
  // Collectibles have no case above, because they count on reaching an exit, in
  // CollectCollectible, and not through CollectItem.
  return TARGET_TYPE::NONE;
}
}  // namespace

// Takes one off the first of slots 1 to 4 that has this type and something left, and returns its
// number; 0 means nothing was counted. A full slot is passed over: with two matching slots at 0
// and 5 left, the second is returned and drops to 4. The colour is compared for ITEM slots only,
// so waffles and cages pass 0.
int Board::ChooseTargetSlot(TARGET_TYPE type, int color) {
  for (int n = 1; n <= 4; ++n) {
    if (level_.targetType(n) != type) continue;
    if (type == TARGET_TYPE::ITEM && level_.targetColor(n) != color) continue;
    if (int& left = targetSlot(n); left > 0) {
      --left;
      return n;
    }
  }
  return 0;
}

// Shows a count that ChooseTargetSlot has already taken; the slot's number does not wait for the
// marker to land. Flight numbers start at 1, being the list's size after the append, so flight f
// lives at index f - 1.
void Board::CollectAt(int slot, TARGET_TYPE what, ITEM_TYPE type, int color, Vec3 from) {
  flights_.emplace_back();
  const int flight = static_cast<int>(flights_.size());
  Event e = ev(EventKind::TARGET_COLLECTED);
  e.value = slot;
  e.flight = flight;
  e.target = what;
  e.type = type;
  e.color = color;
  e.at = from;
  raise(e);
  startStep(CollectItemAnim(flight, slot));
}

Step Board::CollectItemAnim(int flight, int slot) {
  co_await wait::nextFixedTick();
  // The marker counts itself before asking for its speed, so the speed depends on how many are in
  // the air at launch, this one included. The matching decrement comes after landing.
  flying_ += 1;
  const double startTime = clock_.time;
  const float speed = MarkerFlightSpeed(flying_);
  {
    // This reference is confined to a block without a co_await. flights_ can grow while the step
    // is suspended and move its elements, so later accesses index it afresh.
    Flight& f = flights_[static_cast<size_t>(flight - 1)];
    f.started = true;
    f.startTime = startTime;
    f.speed = speed;
  }
  float d = 0;
  while (d < kMarkerFlightLength) {
    // The speed is a divisor, so a larger value makes a slower flight: 0.25 s elapsed at speed 0.5
    // gives progress 0.5. The last progress stored may lie a little past kMarkerFlightLength.
    d = static_cast<float>(clock_.time - startTime) / speed;
    flights_[static_cast<size_t>(flight - 1)].progress = d;
    co_await wait::nextFixedTick();
  }
  flights_[static_cast<size_t>(flight - 1)].landed = true;
  Event e = ev(EventKind::MARKER_LANDED);
  e.flight = flight;
  e.value = slot;
  raise(e);
  flying_ -= 1;
}

void Board::CollectItem(Piece* p) {
  const TARGET_TYPE target = targetFor(p->type);
  if (target == TARGET_TYPE::NONE) return;
  const int slot = ChooseTargetSlot(target, p->color);
  if (slot == 0) return;
  CollectAt(slot, target, p->type, p->color, p->position);
}

// Removes one layer per call, and only under a cookie, breaker or rainbow piece; an empty cell or
// one holding a blocker keeps its waffle. Each layer counts toward a WAFFLE slot, so WAFFLE_3 can
// count three times. The event carries the layers that remain: WAFFLE_3 becomes WAFFLE_2 and
// reports 2.
void Board::WaffleExplode(Cell* c) {
  Piece* p = itemOf(c);
  if (c->waffle == WAFFLE_TYPE::NONE || !p) return;
  if (!IsCookie(p->type) && !IsBreaker(p->type) && p->type != ITEM_TYPE::ITEM_COLORCONE) return;
  sound("WaffleExplodeAudio");
  if (int slot = ChooseTargetSlot(TARGET_TYPE::WAFFLE, 0))
    CollectAt(slot, TARGET_TYPE::WAFFLE, ITEM_TYPE::NONE, 0, NodeLocalPosition(c->i, c->j));
  c->waffle = c->waffle == WAFFLE_TYPE::WAFFLE_3   ? WAFFLE_TYPE::WAFFLE_2
              : c->waffle == WAFFLE_TYPE::WAFFLE_2 ? WAFFLE_TYPE::WAFFLE_1
                                                   : WAFFLE_TYPE::NONE;
  Event e = ev(EventKind::WAFFLE_CHANGED);
  e.cell = OrderOnBoard(c);
  e.value = static_cast<int>(c->waffle);
  raise(e);
}

// Breaks the cage and leaves the piece inside on the board. The cage goes even when no LOCK slot
// still needs one; then no marker flies.
void Board::CageExplode(Cell* c) {
  if (c->cage == LOCK_TYPE::NONE) return;
  Piece* p = itemOf(c);
  if (p && (IsCookie(p->type) || IsBreaker(p->type))) effect(Effect::PIECE_BURST, p->color, p->position);
  if (int slot = ChooseTargetSlot(TARGET_TYPE::LOCK, 0))
    CollectAt(slot, TARGET_TYPE::LOCK, ITEM_TYPE::NONE, 0, NodeLocalPosition(c->i, c->j));
  sound("CageExplodeAudio");
  c->cage = LOCK_TYPE::NONE;
  changed();
  Event e = ev(EventKind::CAGE_BROKEN);
  e.cell = OrderOnBoard(c);
  raise(e);
  if (p) startStep(ResetDestroying(p->id), p->id);
}

// --- neighbour damage: only plain pieces, breakers and the rainbow piece hurt their neighbours

void Board::damageNeighbours(Piece* p, bool (*qualifies)(const Piece&, int color)) {
  // The pre-win autoplay is excluded too, so pieces destroyed during it leave blockers beside them
  // alone.
  if (!p || sparesNeighbours(*p) || state_ == GAME_STATE::PRE_WIN_AUTO_PLAYING) return;
  Cell* n = nodeOf(p);
  if (!n) return;
  std::vector<Piece*> hit;
  for (Cell* side : {around(n, -1, 0), around(n, 0, 1), around(n, 1, 0), around(n, 0, -1)})
    if (Piece* q = itemOf(side); q && qualifies(*q, p->color)) hit.push_back(q);
  // The hits are gathered before the first Destroy, so all four sides are judged on the board as
  // it stood and one destruction cannot change which others qualify.
  for (Piece* q : hit) Destroy(q, false);
}

// Runs one pass per blocker kind, so all marshmallow neighbours go before chocolate ones. Rock
// candy must also share the destroyed piece's colour. No pass looks for gingerbread or
// collectibles, so they take no neighbour damage.
void Board::DestroyNeighborItems(Piece* p) {
  damageNeighbours(p, [](const Piece& q, int) { return IsMarshmallow(q.type); });
  damageNeighbours(p, [](const Piece& q, int) { return IsChocolate(q.type); });
  damageNeighbours(p, [](const Piece& q, int colour) { return IsRockCandy(q.type) && q.color == colour; });
}

// --- what the refill may bring in

bool Board::hasTarget(TARGET_TYPE type) const {
  for (int slot = 1; slot <= 4; ++slot)
    if (level_.targetType(slot) == type) return true;
  return false;
}

int Board::MarshmallowOnBoard() const {
  int count = 0;
  for (const Cell& c : cells_)
    if (const Piece* p = itemOf(&c); p && IsMarshmallow(p->type)) ++count;
  return count;
}

// Lets marshmallows in while the board holds fewer than the targets still need plus the level's
// margin. With two BREAKABLE slots at 3 and 2 left and a margin of 1, the sixth may come in but
// not a seventh. Without such a slot the answer is false whatever the margin.
bool Board::CheckGenerateMarshmallow() {
  bool any = false;
  int wanted = 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (level_.targetType(slot) == TARGET_TYPE::BREAKABLE) {
      any = true;
      wanted += TargetLeft(slot);
    }
  return any && MarshmallowOnBoard() < wanted + level_.marshmallowMoreThanTarget;
}

// Colour 0 counts collectibles of every number; any other value counts just that number.
int Board::CollectibleOnBoard(int color) const {
  int count = 0;
  for (const Cell& c : cells_)
    if (const Piece* p = itemOf(&c); p && IsCollectible(p->type) && (color == 0 || p->color == color)) ++count;
  return count;
}

// Returns nullopt when no collectible may come in: the level has no such target or the board is at
// its maximum. An empty list is a different answer: there is room, but those on the board already
// cover what is left.
std::optional<std::vector<ITEM_TYPE>> Board::CheckGenerateCollectible() const {
  if (!hasTarget(TARGET_TYPE::COLLECTIBLE) || CollectibleOnBoard(0) >= level_.collectibleMaxOnBoard)
    return std::nullopt;
  std::vector<ITEM_TYPE> out;
  for (int slot = 1; slot <= 4; ++slot) {
    if (level_.targetType(slot) != TARGET_TYPE::COLLECTIBLE) continue;
    const int number = level_.targetColor(slot);
    if (number < 1 || number > 20) continue;
    const int left = TargetLeft(slot);
    // One entry is added per missing collectible: number 3 with 4 left and 1 on the board adds
    // three entries of COLLECTIBLE_3.
    for (int k = CollectibleOnBoard(number); k < left; ++k) out.push_back(CollectibleOf(number));
  }
  return out;
}

// Takes at most one collectible per call and returns true for it, so the scan does not run on over
// a board that Destroy has just changed. An exit is either a marked column in the last row or a
// marked cell, given by its order on the board. One that no slot still needs stays where it is.
bool Board::CollectCollectible() {
  if (!hasTarget(TARGET_TYPE::COLLECTIBLE)) return false;
  const auto& columnsMarked = level_.collectibleCollectColumnMarkers;
  const auto& cellsMarked = level_.collectibleCollectNodeMarkers;
  for (Cell& c : cells_) {
    Piece* p = itemOf(&c);
    if (!p || !IsCollectible(p->type)) continue;
    const bool atExit =
        (c.i == rows_ - 1 && std::find(columnsMarked.begin(), columnsMarked.end(), c.j) != columnsMarked.end()) ||
        std::find(cellsMarked.begin(), cellsMarked.end(), OrderOnBoard(&c)) != cellsMarked.end();
    if (!atExit) continue;
    const int slot = ChooseTargetSlot(TARGET_TYPE::COLLECTIBLE, p->color);
    if (slot == 0) continue;
    CollectAt(slot, TARGET_TYPE::COLLECTIBLE, p->type, p->color, p->position);
    Destroy(p, true);
    return true;
  }
  return false;
}

// --- rocket toys

int Board::GingerbreadOnBoard() const {
  int count = 0;
  for (const Cell& c : cells_)
    if (const Piece* p = itemOf(&c); p && IsGingerbread(p->type)) ++count;
  return count;
}

// Turns a piece already standing in a marked column of the last row into a rocket toy; no piece is
// added. The checks on targets and limits come before any random draw, so a refusal there leaves
// the random sequence untouched.
bool Board::GenerateGingerbread() {
  if (!hasTarget(TARGET_TYPE::ROCKET) || skipGenerateGingerbread_) return false;
  int wanted = 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (level_.targetType(slot) == TARGET_TYPE::ROCKET) wanted += TargetLeft(slot);
  if (wanted <= 0) return false;
  if (GingerbreadOnBoard() >= level_.maxRockettoys || generatingGingerbread_) return false;
  // The range excludes its upper end, so the draw is 0 or 1 and about half the tries are skipped,
  // but not more than two in a row. The draw comes before the count test and is used up even when
  // a skip is no longer allowed; swapping the two would change the later random numbers of a
  // replayed game.
  if (rng_.range(0, 2) == 0 && skipGingerbreadCount_ < 2) {
    skipGingerbreadCount_ += 1;
    return false;
  }
  skipGingerbreadCount_ = 0;
  generatingGingerbread_ = true;
  const auto& markers = level_.rocketToysMarkers;
  if (markers.empty()) return false;
  Cell* n = node(rows_ - 1, markers[static_cast<size_t>(rng_.range(0, static_cast<int>(markers.size())))]);
  Piece* p = itemOf(n);
  if (!p) return false;
  ChangeToGingerbread(p, randomRockets());
  return true;
}

void Board::UpdateScoreTargets() {
  for (int slot = 1; slot <= 4; ++slot)
    if (level_.targetType(slot) == TARGET_TYPE::SCORE) {
      // Worked out afresh from the score instead of being counted down, so repeated calls do no
      // harm. A target of 1000 with a score of 1200 gives 0, not -200.
      const int left = level_.targetAmount(slot) - score_;
      targetSlot(slot) = left > 0 ? left : 0;
    }
}

}  // namespace rules
