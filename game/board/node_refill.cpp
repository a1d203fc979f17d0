// The refill questions a cell answers, and the blockers that sit in the cell itself.
#include "configuration.h"
#include "effect_pool.h"
#include "item_grid.h"
#include "node.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
// An empty cell a slide may pass through on its way down.
bool openCell(const Node* n) { return n && !n->item && n->CanGoThrough(); }
// Tests for a piece that can leave its cell, which makes the cell a possible source of a slide.
bool holdsMovable(const Node* n) { return n && n->item && n->item->Movable(); }
}  // namespace

// Walks the column from the cell above up to row 0. A movable piece on the way does not block, but
// an immovable one does, and so does a cell that cannot be passed. A cell in row 0 needs just a
// tile that can store a piece.
bool Node::CanGenerateNewItem() const {
  if (!CanStoreItem()) return false;
  itemGrid* g = grid.get();
  if (!g) return false;
  for (int r = i - 1; r >= 0; --r) {
    Node* above = g->GetNode(r, j);
    if (!above) continue;
    if (!above->CanGoThrough()) return false;
    if (above->item && !above->item->Movable()) return false;
  }
  return true;
}

// Searches straight up through open cells first, then top left, then top right. Each recursion
// moves one row up, so the search ends at the top. A movable piece directly above is not reported,
// because that is a plain fall and not a slide.
Node* Node::GetSourceNode() const {
  Node* up = TopNeighbor();
  if (openCell(up))
    if (Node* s = up->GetSourceNode()) return s;
  for (Node* side : {TopLeftNeighbor(), TopRightNeighbor()}) {
    if (!side) continue;
    if (openCell(side)) {
      if (Node* s = side->GetSourceNode()) return s;
    } else if (holdsMovable(side)) {
      return side;
    }
  }
  return nullptr;
}

// Lists positions from this cell towards the source, leaving the source's own cell out. The
// choices must follow the same order as GetSourceNode, or the path would lead to another piece. If
// (3,2) above cell (4,2) is open, (2,2) is not, and (2,1) holds a movable piece, the path is
// (4,2), (3,2).
std::vector<tc::Vec3> Node::GetMovePath() const {
  itemGrid* g = grid.get();
  std::vector<tc::Vec3> path;
  if (!g) return path;
  path.push_back(g->NodeLocalPosition(i, j));
  auto follow = [&path](const Node* via) {
    std::vector<tc::Vec3> rest = via->GetMovePath();
    path.insert(path.end(), rest.begin(), rest.end());
  };
  Node* up = TopNeighbor();
  if (openCell(up) && up->GetSourceNode()) {
    follow(up);
    return path;
  }
  for (Node* side : {TopLeftNeighbor(), TopRightNeighbor()}) {
    if (!side) continue;
    if (openCell(side)) {
      if (side->GetSourceNode()) {
        follow(side);
        return path;
      }
    } else if (holdsMovable(side)) {
      return path;  // the source is next to this cell
    }
  }
  return path;
}

void Node::WaffleExplode() {
  Waffle* w = waffle.get();
  Item* piece = item.get();
  if (!w || !piece) return;
  if (!piece->IsCookie() && !Item::IsBreaker(piece->type) && piece->type != ITEM_TYPE::ITEM_COLORCONE) return;
  playSound("WaffleExplodeAudio");
  // The board is told before the layer changes, so it still sees the type that was hit.
  if (itemGrid* g = grid.get()) g->CollectWaffle(w);
  if (w->type == WAFFLE_TYPE::WAFFLE_1) {
    engine().destroy(w->gameObject());
    waffle.reset();
    return;
  }
  // One hit removes one layer: WAFFLE_3 becomes WAFFLE_2, and WAFFLE_2 becomes WAFFLE_1.
  w->type = w->type == WAFFLE_TYPE::WAFFLE_3 ? WAFFLE_TYPE::WAFFLE_2 : WAFFLE_TYPE::WAFFLE_1;
  if (auto* sr = w->gameObject()->getComponent<tc::SpriteRenderer>())
    sr->sprite = engine().resources().sprite(Configuration::wafflePath(static_cast<int>(w->type)));
}

void Node::CageExplode() {
  Cage* c = cage.get();
  if (!c) return;
  Item* piece = item.get();
  if (piece && (piece->IsCookie() || Item::IsBreaker(piece->type)))
    EffectPool::Spawn(Configuration::pieceExplosionPath(piece->color), piece->transform().position());
  if (itemGrid* g = grid.get()) g->CollectCage(c);
  playSound("CageExplodeAudio");
  engine().destroy(c->gameObject());
  cage.reset();
  // The piece stays in the cell when its cage goes; its ResetDestroying coroutine is started here
  // instead of a removal.
  if (piece) piece->startCoroutine(piece->ResetDestroying());
}
