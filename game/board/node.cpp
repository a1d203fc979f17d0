#include "node.h"

#include "configuration.h"
#include "item_grid.h"
#include "tc/engine.h"

Node* Node::around(int di, int dj) const {
  itemGrid* g = grid.get();
  return g ? g->GetNode(i + di, j + dj) : nullptr;
}

int Node::OrderOnBoard() const {
  itemGrid* g = grid.get();
  return g ? g->NodeOrder(i, j) : 0;
}

bool Node::CanStoreItem() const {
  Tile* t = tile.get();
  return t && (t->type == TILE_TYPE::LIGHT_TILE || t->type == TILE_TYPE::DARD_TILE);
}

bool Node::CanGoThrough() const {
  Tile* t = tile.get();
  return t && t->type != TILE_TYPE::NONE;
}

void Node::AddOvenBoosterActive() {
  itemGrid* g = grid.get();
  if (!g || ovenActive) return;
  tc::GameObject* go = engine().instantiate(Configuration::BoosterActive(), gameObject());
  if (!go) return;
  go->transform().setLocalPosition(g->NodeLocalPosition(i, j));
  ovenActive = go;
}

void Node::RemoveOvenBoosterActive() {
  if (tc::GameObject* go = ovenActive.get()) engine().destroy(go);
  ovenActive.reset();
}

std::optional<std::vector<Item*>> Node::FindMatches(FIND_DIRECTION direction, int matches) {
  itemGrid* g = grid.get();
  if (!g) return std::nullopt;
  return g->FindMatchesAt(i, j, direction, matches);
}
