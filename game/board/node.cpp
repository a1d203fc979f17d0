/*
 * Lets a cell answer questions about its surroundings by passing its own row and column to the
 * grid, so it keeps no links to its neighbours. Without a grid those lookups give null, 0 or no
 * value. It also owns the oven highlight, whose frame and marked piece are remembered together
 * from adding to removal.
 */
#include "node.h"

#include "configuration.h"
#include "item_grid.h"
#include "piece_motion.h"
#include "tc/components.h"
#include "tc/engine.h"

Node* Node::around(int di, int dj) const {
  itemGrid* g = grid.get();
  return g ? g->GetNode(i + di, j + dj) : nullptr;
}

int Node::OrderOnBoard() const {
  itemGrid* g = grid.get();
  return g ? g->NodeOrder(i, j) : 0;
}

// Stricter than CanGoThrough: a tile of another type than these two, NONE aside, lets pieces pass
// but cannot hold one. A cell without a tile does neither.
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
  // The frame alone reads like a waffle's cell: it takes the booster's hot colour, drawn over
  // the tiles, and the chosen piece itself stands lifted in a halo of that colour.
  if (auto* sr = go->getComponent<tc::SpriteRenderer>()) sr->color = tc::Color::rgba8(255, 140, 30);
  ovenActive = go;
  if (Item* piece = item.get()) {
    PieceHighlight::Start(*piece, PieceHighlight::Kind::CHOSEN);
    // Remembered separately because the cell's item may change before the highlight is removed,
    // and the glow must stop on the piece that got it.
    ovenChosen = piece;
  }
}

void Node::RemoveOvenBoosterActive() {
  if (tc::GameObject* go = ovenActive.get()) engine().destroy(go);
  ovenActive.reset();
  if (Item* piece = ovenChosen.get()) PieceHighlight::Stop(*piece, PieceHighlight::Kind::CHOSEN);
  ovenChosen.reset();
}

std::optional<std::vector<Item*>> Node::FindMatches(FIND_DIRECTION direction, int matches) {
  itemGrid* g = grid.get();
  if (!g) return std::nullopt;
  return g->FindMatchesAt(i, j, direction, matches);
}
