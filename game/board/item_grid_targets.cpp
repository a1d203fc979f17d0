// The board's side of the targets, and the blockers that the destruction of a piece reaches.
// The flying markers to the target panel come with the level screens, which hear of every
// counted piece; the counting is here.
#include <algorithm>

#include "configuration.h"
#include "item_grid.h"
#include "stage_loader.h"
#include "tc/engine.h"

namespace {
StageLoader* level() { return StageLoader::instance.get(); }

bool sparesNeighbours(const Item& p) {
  return p.IsMarshmallow() || p.IsGingerbread() || p.IsChocolate() || p.IsRockCandy() || p.IsCollectible();
}

// A waffle's or cage's marker is a little smaller than a piece's.
constexpr float kSmallMarkerScale = 0.75f;
}  // namespace

// Maps a piece type to the target it counts for and the marker to show. The target names differ
// from the piece names: gingerbread counts as ROCKET, marshmallow as BREAKABLE, chocolate as
// TOYMINE. An empty result makes CollectItem ignore the piece.
std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type) {
  using C = Configuration;
  if (Item::IsCookie(type)) return MarkerKind{TARGET_TYPE::ITEM, "Flying Cookie", C::itemPath(Item::ColorOf(type))};
  if (Item::IsGingerbread(type)) return MarkerKind{TARGET_TYPE::ROCKET, "Flying Gingerbread", C::RocketGeneric()};
  if (Item::IsMarshmallow(type)) return MarkerKind{TARGET_TYPE::BREAKABLE, "Flying Marshmallow", C::Breakable()};
  if (Item::IsColumnBreaker(type) || Item::IsRowBreaker(type))
    return MarkerKind{TARGET_TYPE::COLUMN_ROW_BREAKER, "Flying Column Row Breaker", C::ColumnRowBreaker()};
  if (Item::IsBombBreaker(type))
    return MarkerKind{TARGET_TYPE::BOMB_BREAKER, "Flying Bomb Breaker", C::GenericBombBreaker()};
  if (Item::IsXBreaker(type)) return MarkerKind{TARGET_TYPE::X_BREAKER, "Flying X Breaker", C::GenericXBreaker()};
  if (type == ITEM_TYPE::ITEM_COLORCONE)
    return MarkerKind{TARGET_TYPE::COLORCONE, "Flying Rainbow", C::ItemColorCone()};
  if (Item::IsRockCandy(type)) return MarkerKind{TARGET_TYPE::ROCK_CANDY, "Flying Rock Candy", C::LegoBoxGeneric()};
  if (Item::IsChocolate(type)) return MarkerKind{TARGET_TYPE::TOYMINE, "Flying Chocolate", C::toyMinePath(1)};
  return std::nullopt;
}

// Finds a slot that wants this type, takes one off its count and returns its number, or 0 when
// none does. If slots 1 and 3 both want the same cookie with 0 and 5 left, slot 1 is passed over,
// slot 3 drops to 4 and 3 is returned.
int itemGrid::ChooseTargetSlot(TARGET_TYPE type, int color) {
  StageLoader* sl = level();
  if (!sl) return 0;
  for (int n = 1; n <= 4; ++n) {
    if (sl->targetType(n) != type) continue;
    if (type == TARGET_TYPE::ITEM && sl->targetColor(n) != color) continue;
    // Bound by reference so that the decrement reaches the board's own count.
    if (int& left = targetSlot(n); left > 0) {
      --left;
      return n;
    }
  }
  return 0;
}

// The count is already lowered when the event goes out; the marker's flight has no part in the
// counting. A piece that no slot still wants sends no event.
void itemGrid::CollectItem(Item* item) {
  if (!item) return;
  std::optional<MarkerKind> kind = MarkerKindFor(item->type);
  if (!kind) return;
  const int slot = ChooseTargetSlot(kind->target, item->color);
  if (slot == 0) return;
  events.targetCollected({slot, kind->name, kind->sprite, item->transform().position(), 1});
}

void itemGrid::CollectWaffle(Waffle* waffle) {
  if (!waffle) return;
  if (int slot = ChooseTargetSlot(TARGET_TYPE::WAFFLE, 0))
    events.targetCollected(
        {slot, "Flying Waffle", Configuration::Waffle1(), waffle->transform().position(), kSmallMarkerScale});
}

void itemGrid::CollectCage(Cage* cage) {
  if (!cage) return;
  if (int slot = ChooseTargetSlot(TARGET_TYPE::LOCK, 0))
    events.targetCollected(
        {slot, "Flying Cage", Configuration::Lock1(), cage->transform().position(), kSmallMarkerScale});
}

// --- neighbour damage: only plain pieces, breakers and the rainbow piece hurt their neighbours

namespace {
// The qualifying neighbours are gathered before the first Destroy, so destroying one cannot change
// which others are hit. Blockers and collectibles spare their neighbours, which stops the damage
// from running on from one blocker to the next. In the bonus phase nothing is hurt.
template <class Pred>
void damageNeighbours(itemGrid& g, Item* item, Pred qualifies) {
  if (!item || sparesNeighbours(*item) || g.state == GAME_STATE::PRE_WIN_AUTO_PLAYING) return;
  Node* n = item->node.get();
  if (!n) return;
  std::vector<Item*> hit;
  // Only the four side neighbours count; a diagonal blocker is not reached.
  for (Node* side : {n->TopNeighbor(), n->RightNeighbor(), n->BottomNeighbor(), n->LeftNeighbor()})
    if (Item* p = side ? side->item.get() : nullptr; p && qualifies(*p)) hit.push_back(p);
  for (Item* p : hit) p->Destroy(false);
}
}  // namespace

void itemGrid::DestroyNeighborItems(Item* item) {
  DestroyMarshmallow(item);
  DestroyChocolate(item);
  DestroyRockCandy(item);
}

void itemGrid::DestroyMarshmallow(Item* item) {
  damageNeighbours(*this, item, [](const Item& p) { return p.IsMarshmallow(); });
}

void itemGrid::DestroyChocolate(Item* item) {
  damageNeighbours(*this, item, [](const Item& p) { return p.IsChocolate(); });
}

void itemGrid::DestroyRockCandy(Item* item) {
  // Rock candy breaks only beside a piece of its own colour. The -1 for a null item is never
  // compared, because damageNeighbours returns first.
  const int colour = item ? item->color : -1;
  damageNeighbours(*this, item, [colour](const Item& p) { return p.IsRockCandy() && p.color == colour; });
}

// --- what the refill may bring in

int itemGrid::MarshmallowOnBoard() const {
  int count = 0;
  for (const auto& n : nodes)
    if (n && n->item && n->item->IsMarshmallow()) ++count;
  return count;
}

// Allows new marshmallows while the board holds fewer than the targets still need plus the level's
// surplus. With 3 and 2 left in two slots and a surplus of 1, the refill may add them up to a
// total of 6.
bool itemGrid::CheckGenerateMarshmallow() const {
  StageLoader* sl = level();
  if (!sl) return false;
  bool any = false;
  int wanted = 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (sl->targetType(slot) == TARGET_TYPE::BREAKABLE) {
      any = true;
      wanted += TargetLeft(slot);
    }
  // Without the test of any, the surplus alone would bring marshmallows into levels that have no
  // such target.
  return any && MarshmallowOnBoard() < wanted + sl->marshmallowMoreThanTarget;
}

ITEM_TYPE itemGrid::ColorToCollectible(int color) { return Item::CollectibleOf(color); }

// Colour 0 counts collectibles of every colour.
int itemGrid::CollectibleOnBoard(int color) const {
  int count = 0;
  for (const auto& n : nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->IsCollectible() && (color == 0 || p->color == color)) ++count;
  return count;
}

// An empty optional means that no collectible may come now: the level has no such target or the
// board is at its maximum. An empty list means that the slots want no more than the board already
// holds.
std::optional<std::vector<ITEM_TYPE>> itemGrid::CheckGenerateCollectible() const {
  StageLoader* sl = level();
  if (!sl) return std::nullopt;
  bool any = false;
  for (int slot = 1; slot <= 4; ++slot) any = any || sl->targetType(slot) == TARGET_TYPE::COLLECTIBLE;
  if (!any || CollectibleOnBoard(0) >= sl->collectibleMaxOnBoard) return std::nullopt;
  std::vector<ITEM_TYPE> out;
  for (int slot = 1; slot <= 4; ++slot) {
    if (sl->targetType(slot) != TARGET_TYPE::COLLECTIBLE) continue;
    const int number = sl->targetColor(slot);
    if (number < 1 || number > 20) continue;
    const int left = TargetLeft(slot);
    // Adds one entry per missing piece: with 3 left and 1 already on the board, the type is listed
    // twice.
    for (int k = CollectibleOnBoard(number); k < left; ++k) out.push_back(ColorToCollectible(number));
  }
  return out;
}

// Takes at most one collectible per call and returns true for it; others waiting at an exit are
// left for a later pass.
bool itemGrid::CollectCollectible() {
  StageLoader* sl = level();
  if (!sl) return false;
  bool any = false;
  for (int slot = 1; slot <= 4; ++slot) any = any || sl->targetType(slot) == TARGET_TYPE::COLLECTIBLE;
  if (!any) return false;
  const auto& columnsMarked = sl->collectibleCollectColumnMarkers;
  const auto& cellsMarked = sl->collectibleCollectNodeMarkers;
  for (const auto& ref : nodes) {
    Node* n = ref.get();
    Item* p = n ? n->item.get() : nullptr;
    if (!p || !p->IsCollectible()) continue;
    // There are two kinds of exit: the bottom row of a marked column, and single cells marked by
    // their board order.
    const bool atExit =
        (n->i == rows() - 1 && std::find(columnsMarked.begin(), columnsMarked.end(), n->j) != columnsMarked.end()) ||
        std::find(cellsMarked.begin(), cellsMarked.end(), n->OrderOnBoard()) != cellsMarked.end();
    if (!atExit) continue;
    const int slot = ChooseTargetSlot(TARGET_TYPE::COLLECTIBLE, p->color);
    // With no open slot the collectible stays where it is and the search goes on.
    if (slot == 0) continue;
    events.targetCollected(
        {slot, "Flying Collectible", Configuration::collectiblePath(p->color), p->transform().position(), 1});
    p->Destroy(true);
    return true;
  }
  return false;
}

bool itemGrid::IsGingerbreadTarget() const {
  StageLoader* sl = level();
  if (!sl) return false;
  for (int slot = 1; slot <= 4; ++slot)
    if (sl->targetType(slot) == TARGET_TYPE::ROCKET) return true;
  return false;
}

std::vector<Item*> itemGrid::GingerbreadOnBoard() const {
  std::vector<Item*> out;
  for (const auto& n : nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->IsGingerbread()) out.push_back(p);
  return out;
}

// Turns an existing bottom-row piece into gingerbread instead of adding a new one. True means that
// a piece was changed, and DestroyMatchesPass then runs another pass.
bool itemGrid::GenerateGingerbread() {
  StageLoader* sl = level();
  if (!sl || !IsGingerbreadTarget() || skipGenerateGingerbread) return false;
  int wanted = 0;
  for (int slot = 1; slot <= 4; ++slot)
    if (sl->targetType(slot) == TARGET_TYPE::ROCKET) wanted += TargetLeft(slot);
  if (wanted <= 0) return false;
  if (static_cast<int>(GingerbreadOnBoard().size()) >= sl->maxRockettoys || generatingGingerbread) return false;
  tc::Random& rng = engine().random();
  // The draw gives 0 or 1, since the upper bound is exclusive, as the index draw below also needs.
  // About half the attempts are therefore skipped, but after two skips in a row the next one goes
  // ahead.
  if (rng.range(0, 2) == 0 && skipGingerbreadCount < 2) {
    skipGingerbreadCount += 1;
    return false;
  }
  skipGingerbreadCount = 0;
  // Stays set until TapPiece clears it, so the repeated passes after one tap do not convert piece
  // after piece.
  generatingGingerbread = true;
  const auto& markers = sl->rocketToysMarkers;
  if (markers.empty()) return false;
  Node* n = GetNode(rows() - 1, markers[static_cast<size_t>(rng.range(0, static_cast<int>(markers.size())))]);
  Item* p = n ? n->item.get() : nullptr;
  if (!p) return false;
  p->ChangeToGingerbread(sl->RandomRockets());
  return true;
}
