// The tap on one piece: it is handled as a swap of the piece with itself.
#include "board_prefabs.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "piece_motion.h"
#include "tc/components.h"

namespace {
Node* withPiece(Node* n) { return n && n->item ? n : nullptr; }

void setSorting(Item& piece, int order) {
  if (auto* sr = piece.gameObject()->getComponent<tc::SpriteRenderer>()) sr->sortingOrder = order;
}

int groupSize(Item* piece) {
  Node* n = piece ? piece->node.get() : nullptr;
  if (!n) return 0;
  auto group = n->FindMatches(FIND_DIRECTION::NONE, 2);
  return group ? static_cast<int>(group->size()) : 0;
}

bool isRainbow(const Item* p) { return p->type == ITEM_TYPE::ITEM_COLORCONE; }
}  // namespace

void Item::update() {
  // Only a tap gives a piece work in its update: until the next one it leaves the frame's calls.
  if (drag)
    getNeighbor();
  else
    setUpdating(false);
}

// The eight neighbour fields are read only by a tap (a swap's partner search), so they are
// brought up to date when a tap starts rather than for every piece in every frame.
void Item::refreshNeighbors() {
  Node* n = node.get();
  auto refresh = [n](tc::Ref<Node>& field, Node* now) {
    if (!n) now = nullptr;
    if (field.get() != now) field = now;
  };
  refresh(neighborNodeLeft, n ? withPiece(n->LeftNeighbor()) : nullptr);
  refresh(neighborNodeRight, n ? withPiece(n->RightNeighbor()) : nullptr);
  refresh(neighborNodeTop, n ? withPiece(n->TopNeighbor()) : nullptr);
  refresh(neighborNodeBottom, n ? withPiece(n->BottomNeighbor()) : nullptr);
  refresh(neighborNodeTopLeft, n ? withPiece(n->TopLeftNeighbor()) : nullptr);
  refresh(neighborNodeTopRight, n ? withPiece(n->TopRightNeighbor()) : nullptr);
  refresh(neighborNodeBottomLeft, n ? withPiece(n->BottomLeftNeighbor()) : nullptr);
  refresh(neighborNodeBottomRight, n ? withPiece(n->BottomRightNeighbor()) : nullptr);
}

// A tap is over: no drag, no partner, no orthogonal neighbours kept.
void Item::clearSwap() {
  drag = false;
  neighborNode.reset();
  swapItem.reset();
  neighborNodeLeft.reset();
  neighborNodeRight.reset();
  neighborNodeTop.reset();
  neighborNodeBottom.reset();
}

void Item::getNeighbor() {
  refreshNeighbors();
  if (!neighborNode) {
    swapItem = this;
    if (itemGrid* g = board.get()) {
      g->touchedItem = this;
      g->swappedItem = swapItem;
    }
  }
  OnStartSwap();
  OnCompleteSwap();
  clearSwap();
}

void Item::OnStartSwap() {
  setSorting(*this, board_sorting::kPiece + 1);
  playSound("SwapAudio");
  if (itemGrid* g = board.get()) {
    g->lockSwap_ = true;
    g->dropTime_ = 1;
    g->specialsFiredThisMove = 0;
  }
}

void Item::OnCompleteSwap() {
  setSorting(*this, board_sorting::kPiece);
  Item* partner = swapItem ? swapItem.get() : this;
  const int countA = groupSize(this);
  const int countB = groupSize(partner);

  auto fires = [](const Item* p) { return IsBreaker(p->type) || IsCookie(p->type) || isRainbow(p); };
  const bool special = (IsBreaker(type) && IsBreaker(partner->type)) || (isRainbow(this) && fires(partner)) ||
                       (isRainbow(partner) && fires(this));
  if (special) {
    RainbowDestroy(this, partner);
    TwoColRowBreakerDestroy(this, partner);
    TwoBombBreakerDestroy(this, partner);
    TwoXBreakerDestory(this, partner);
    ColRowBreakerAndBombBreakerDestroy(this, partner);
    ColRowBreakerAndXBreakerDestroy(this, partner);
    BombBreakerAndXBreakerDestroy(this, partner);
    simpleColumnBreaderDestroy(this, partner);
    simpleRowBreakerDestroy(this, partner);
  } else {
    const tc::Vec3 diff = transform().position() - partner->transform().position();
    using namespace group_size;
    if (countA == kColRowBreaker)
      next = GetColRowBreaker(type, diff);
    else if (countB == kColRowBreaker)
      partner->next = GetColRowBreaker(partner->type, diff);
    else if (countA >= kXBreaker)
      next = GetXBreaker(type);
    else if (countB >= kXBreaker)
      partner->next = GetXBreaker(partner->type);
    else if (countA == kBombBreaker)
      next = GetBombBreaker(type);
    else if (countB == kBombBreaker)
      partner->next = GetBombBreaker(partner->type);
    if (countA < 2 && countB < 2) {  // nothing to clear: the tap bounces and the piece shakes "no"
      playSound("SwapBackAudio");
      PieceShake::Start(*this);
    }
    if (itemGrid* g = board.get()) g->DestroyMatches();
  }
  clearSwap();
}
