// Special pieces: the tap that fires them, their explosions and the colour clear.
#include <cstdlib>

#include "configuration.h"
#include "effect_flipbook.h"
#include "effect_pool.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
constexpr float kStripeLife = 1.0f;
constexpr float kFrontDepth = -12.f;

bool isColRow(ITEM_TYPE t) { return Item::IsColumnBreaker(t) || Item::IsRowBreaker(t); }

// A stripe beam through the piece, turned by `degrees` (0 runs along the column), long enough
// to cross the whole board and cut off at its edges; removed after its second.
void stripe(Item& piece, const std::string& path, float degrees) {
  itemGrid* g = piece.board.get();
  if (!g) return;
  tc::Engine& e = piece.engine();
  tc::GameObject* go = e.instantiate(path, g->gameObject());
  if (!go) return;
  tc::Vec3 at = piece.transform().position();
  go->transform().setPosition({at.x, at.y, kFrontDepth});
  go->transform().setLocalEulerZ(degrees);
  if (auto* sr = go->getComponent<tc::SpriteRenderer>()) {
    // A board of 9 rows and 7 columns gives a length of 18 cells, so a beam centred on a piece at
    // one edge still reaches the opposite edge straight across. The clip rectangle cuts off the
    // rest.
    const float reach = static_cast<float>(std::max(g->rows(), g->columns())) * itemGrid::NodeSize() * 2.f;
    sr->size = tc::Vec2{itemGrid::NodeSize(), reach};
    sr->clipWorld = g->BoardWorldRect();
  }
  auto* fb = go->addComponent<EffectFlipbook>();
  fb->life = kStripeLife;
  // The flipbook does not hide the beam itself; the timed destroy below removes it after the same
  // life.
  fb->hideWhenDone = false;
  fb->setEffect(path);
  e.destroy(go, kStripeLife);
}

void effectAt(Item& piece, const std::string& path) {
  // Spawn may return null, and then no effect is shown. Otherwise only the depth is replaced,
  // which puts the effect on the same plane as the beams.
  if (tc::GameObject* go = EffectPool::Spawn(path, piece.transform().position())) {
    tc::Vec3 p = go->transform().position();
    go->transform().setPosition({p.x, p.y, kFrontDepth});
  }
}

// Every piece of a shape, in order: a rainbow piece first starts a colour clear of a random
// level colour, then each piece is destroyed (the exploding one is already destroying).
void destroyAll(const std::vector<Item*>& list) {
  // The shape lists may contain null for empty cells, hence the test.
  for (Item* p : list) {
    if (!p) continue;
    if (p->type == ITEM_TYPE::ITEM_COLORCONE)
      if (StageLoader* sl = StageLoader::instance.get()) p->DestroyItemsSameColor(sl->RandomColor());
    p->Destroy(false);
  }
}
}  // namespace

// --- the special tap

void Item::RainbowDestroy(Item* thisItem, Item* otherItem) {
  // At least one of the two must be a rainbow piece. No pass is started here, because both the
  // whole-board sweep and the colour clear end with one.
  if (thisItem->type != ITEM_TYPE::ITEM_COLORCONE && otherItem->type != ITEM_TYPE::ITEM_COLORCONE) return;
  itemGrid* g = board.get();
  if (!g) return;
  // A rainbow piece tapped on its own arrives as both arguments and sweeps the whole board, just
  // as a pair of rainbow pieces does below.
  if (thisItem == otherItem) {
    g->startCoroutine(g->DestroyWholeBoard());
    thisItem->Destroy(false);
    return;
  }
  // A rainbow piece paired with another piece clears that piece's colour.
  Item* rainbow = thisItem->type == ITEM_TYPE::ITEM_COLORCONE ? thisItem : otherItem;
  Item* other = rainbow == thisItem ? otherItem : thisItem;
  // Two rainbow pieces have no plain colour to clear between them, so the whole board goes
  // instead.
  if (other->type == ITEM_TYPE::ITEM_COLORCONE) {
    g->startCoroutine(g->DestroyWholeBoard());
    other->Destroy(false);
  } else {
    rainbow->DestroyItemsSameColor(other->color);
  }
  rainbow->Destroy(false);
}

void Item::TwoColRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!isColRow(thisItem->type) || !isColRow(otherItem->type)) return;
  // CROSS is meant for two separate breakers. When both arguments are the same piece, the next
  // line takes it back to NONE. The effect must be settled before Destroy is called.
  thisItem->effect = BREAKER_EFFECT::CROSS;
  if (thisItem == otherItem) thisItem->effect = BREAKER_EFFECT::NONE;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (itemGrid* g = board.get()) g->DestroyMatches();
}

void Item::TwoBombBreakerDestroy(Item* thisItem, Item* otherItem) {
  // One piece passed as both arguments also qualifies, unlike in mixedPair, so a lone bomb goes
  // off here too.
  if (!IsBombBreaker(thisItem->type) || !IsBombBreaker(otherItem->type)) return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (itemGrid* g = board.get()) g->DestroyMatches();
}

void Item::TwoXBreakerDestory(Item* thisItem, Item* otherItem) {
  if (!IsXBreaker(thisItem->type) || !IsXBreaker(otherItem->type)) return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (itemGrid* g = board.get()) g->DestroyMatches();
}

namespace {
// The mixed pairs never act on one piece; two different breakers both go off.
void mixedPair(Item* a, Item* b, bool (*first)(ITEM_TYPE), bool (*second)(ITEM_TYPE)) {
  if (a == b) return;
  // Accepts the two kinds in either order, so it does not matter which of the two was tapped.
  if (!((first(a->type) && second(b->type)) || (second(a->type) && first(b->type)))) return;
  a->Destroy(false);
  b->Destroy(false);
  if (itemGrid* g = a->board.get()) g->DestroyMatches();
}
}  // namespace

void Item::ColRowBreakerAndBombBreakerDestroy(Item* thisItem, Item* otherItem) {
  mixedPair(thisItem, otherItem, isColRow, IsBombBreaker);
}

void Item::ColRowBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem) {
  mixedPair(thisItem, otherItem, isColRow, IsXBreaker);
}

void Item::BombBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem) {
  mixedPair(thisItem, otherItem, IsBombBreaker, IsXBreaker);
}

// Acts only when both arguments are the same column breaker. It sets the effect and starts a pass
// but does not call Destroy itself.
void Item::simpleColumnBreaderDestroy(Item* thisItem, Item* otherItem) {
  if (thisItem != otherItem || !IsColumnBreaker(thisItem->type)) return;
  thisItem->effect = BREAKER_EFFECT::COLUMN_EFFECT;
  if (itemGrid* g = board.get()) g->DestroyMatches();
}

void Item::simpleRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (thisItem != otherItem || !IsRowBreaker(thisItem->type)) return;
  thisItem->effect = BREAKER_EFFECT::ROW_EFFECT;
  if (itemGrid* g = board.get()) g->DestroyMatches();
}

// --- explosions

void Item::ColumnBreakerExplosion() {
  playSound("ColRowBreakerExplodeAudio");
  // -1 stands for the piece's own column.
  ColumnDestroy(-1);
  // A piece of another type can clear the column too, but only a column breaker shows the burst
  // and the beam.
  if (IsColumnBreaker(type)) {
    effectAt(*this, Configuration::stripedPath(color));
    stripe(*this, Configuration::stripeAnimationPath(color), 0);
  }
}

void Item::RowBreakerExplosion() {
  playSound("ColRowBreakerExplodeAudio");
  RowDestroy(-1);
  if (IsRowBreaker(type)) {
    effectAt(*this, Configuration::stripedPath(color));
    // A beam at 0 degrees runs along the column, so 90 lays it along the row.
    stripe(*this, Configuration::stripeAnimationPath(color), 90);
  }
}

void Item::BombBreakerExplosion() {
  playSound("BombExplodeAudio");
  BombBreakerDestroy();
  effectAt(*this, Configuration::bombExplosionPath(color));
}

void Item::XBreakerExplosion() {
  playSound("ColRowBreakerExplodeAudio");
  XBreakerDestroy();
  effectAt(*this, Configuration::stripedPath(color));
  // The beams at 45 and -45 degrees follow the two diagonals that XCrossItems collects.
  stripe(*this, Configuration::stripeAnimationPath(color), 45);
  stripe(*this, Configuration::stripeAnimationPath(color), -45);
}

// Gives only sound and glow. The clearing is started elsewhere: by RainbowDestroy, by destroyAll
// or by the bonus phase.
void Item::RainbowExplosion() {
  playSound("RainbowExplodeAudio");
  effectAt(*this, Configuration::RainbowExplosion());
}

// --- shapes

void Item::ColumnDestroy(int col) {
  itemGrid* g = board.get();
  Node* n = node.get();
  // A negative column means the piece's own, which needs a node. With an explicit column the piece
  // need not sit in a cell.
  if (!g || (col < 0 && !n)) return;
  destroyAll(g->ColumnItems(col < 0 ? n->j : col));
}

void Item::RowDestroy(int row) {
  itemGrid* g = board.get();
  Node* n = node.get();
  if (!g || (row < 0 && !n)) return;
  destroyAll(g->RowItems(row < 0 ? n->i : row));
}

void Item::BombBreakerDestroy() {
  itemGrid* g = board.get();
  // The block includes the bomb's own cell; by then the bomb is already being destroyed. Without a
  // cell there is no centre and nothing happens.
  if (Node* n = node.get(); g && n) destroyAll(g->ItemAround(n));
}

void Item::XBreakerDestroy() {
  itemGrid* g = board.get();
  if (Node* n = node.get(); g && n) destroyAll(g->XCrossItems(n));
}

// Appends to a list shared by all colour clears and starts a task that works through it. If a
// clear is already running, it picks up the new pieces as well, and whichever task reaches a piece
// second skips it.
void Item::DestroyItemsSameColor(int colour) {
  itemGrid* g = board.get();
  if (!g) return;
  for (Item* p : g->GetListItems())
    if (p && p->color == colour) g->sameColorList.emplace_back(p);
  g->startCoroutine(g->StartDestroySameColorList());
}
