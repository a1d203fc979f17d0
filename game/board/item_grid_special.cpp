// What explosions reach, the colour clear and the whole-board sweep of a tapped rainbow piece.
#include <cstdlib>

#include "configuration.h"
#include "effect_pool.h"
#include "item_grid.h"
#include "tc/engine.h"

namespace {
// Gives null for an absent cell and for an empty one alike.
Item* pieceAt(const itemGrid& g, int i, int j) {
  Node* n = g.GetNode(i, j);
  return n ? n->item.get() : nullptr;
}

void glowAndDestroy(Item* piece) {
  EffectPool::Spawn(Configuration::RainbowExplosion(), piece->transform().position());
  piece->Destroy(false);
}
}  // namespace

// Empty cells stay in the list as null, so the index equals the row. Callers must test each entry.
std::vector<Item*> itemGrid::ColumnItems(int column) const {
  std::vector<Item*> out;
  for (int i = 0; i < rows(); ++i) out.push_back(pieceAt(*this, i, column));
  return out;
}

std::vector<Item*> itemGrid::RowItems(int row) const {
  std::vector<Item*> out;
  for (int j = 0; j < columns(); ++j) out.push_back(pieceAt(*this, row, j));
  return out;
}

// Covers the 3 by 3 block including the node itself. Cells without a node are left out, so a
// corner gives at most 4 entries, but empty cells still appear as null.
std::vector<Item*> itemGrid::ItemAround(const Node* node) const {
  std::vector<Item*> out;
  if (!node) return out;
  for (int i = node->i - 1; i <= node->i + 1; ++i)
    for (int j = node->j - 1; j <= node->j + 1; ++j)
      if (GetNode(i, j)) out.push_back(pieceAt(*this, i, j));
  return out;
}

std::vector<Item*> itemGrid::XCrossItems(const Node* node) const {
  std::vector<Item*> out;
  if (!node) return out;
  for (int r = 0; r < rows(); ++r) {
    // In the node's own row both diagonals meet in one cell, which is added once here instead of
    // twice below.
    if (r == node->i) {
      if (Item* p = pieceAt(*this, r, node->j)) out.push_back(p);
      continue;
    }
    // The distance in rows is also the distance in columns: for a node at row 2, column 3, row 0
    // has d = 2 and gives columns 1 and 5.
    const int d = std::abs(r - node->i);
    if (Item* p = pieceAt(*this, r, node->j - d)) out.push_back(p);
    if (Item* p = pieceAt(*this, r, node->j + d)) out.push_back(p);
  }
  return out;
}

std::vector<Item*> itemGrid::GetListItems() const {
  std::vector<Item*> out;
  out.reserve(nodes.size());
  for (const auto& n : nodes) out.push_back(n ? n->item.get() : nullptr);
  return out;
}

tc::Task itemGrid::StartDestroySameColorList() {
  // Overlapping clears each hold the board in DESTROYING_ITEMS; the state found by the first
  // one comes back when the last one ends, so play never stays stuck there.
  if (runningColorClears++ == 0) stateBeforeColorClears = state;
  state_ = GAME_STATE::DESTROYING_ITEMS;
  co_await tc::wait::seconds(0.1f);
  // Goes by index and reads the size anew each time, because DestroyItemsSameColor may append
  // pieces during the waits, which would invalidate iterators.
  for (size_t k = 0; k < sameColorList.size(); ++k) {
    Item* piece = sameColorList[k].get();
    // A piece may have gone or begun its destruction since it was listed. Skipping it avoids a
    // second glow and a needless pause.
    if (!piece || piece->destroying) continue;
    glowAndDestroy(piece);
    co_await tc::wait::seconds(0.1f);
  }
  sameColorList.clear();
  // The state must be back before the pass starts, since a pass decides about the level only in
  // WAITING_USER_SWAP.
  if (--runningColorClears == 0) state_ = stateBeforeColorClears;
  DestroyMatches();
}

// Sweeps column by column and spares collectibles. runningSweeps keeps Settling true through the
// pauses between columns.
tc::Task itemGrid::DestroyWholeBoard() {
  runningSweeps += 1;
  for (int j = 0; j < columns(); ++j) {
    for (Item* piece : ColumnItems(j))
      if (piece && !piece->IsCollectible()) glowAndDestroy(piece);
    co_await tc::wait::seconds(0.2f);
  }
  runningSweeps -= 1;
  DestroyMatches();
}
