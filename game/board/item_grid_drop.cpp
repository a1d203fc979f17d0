// Closing the gaps: straight falls, new pieces from the top, diagonal slides, and the falls'
// animations. Every piece gets its new cell first; the animations only move the pictures.
#include <algorithm>

#include "item_grid.h"
#include "stage_loader.h"
#include "tc/engine.h"

namespace {
// Rewires both links and the parent, and starts no animation. The new cell takes the piece before
// the old one lets go, so some cell refers to it throughout. `from` and `to` must differ, or the
// last line would empty the cell just filled.
void movePiece(Item* piece, Node* from, Node* to) {
  to->item = piece;
  piece->transform().setParent(to->gameObject(), true);
  piece->node = to;
  from->item.reset();
}

// PASS_THROUGH cells at the top of a column, before its first other cell.
int passThroughOnTop(const itemGrid& g, int column) {
  int count = 0;
  for (int r = 0; r < g.rows(); ++r) {
    Node* n = g.GetNode(r, column);
    if (!n || !n->tile || n->tile->type != TILE_TYPE::PASS_THROUGH) break;
    ++count;
  }
  return count;
}
}  // namespace

// The order matters: straight falls come first, new pieces fill what is left, slides reach cells
// no column can feed, and the animations start only when every piece has its final cell.
void itemGrid::Drop() {
  SetDropTargets();
  GenerateNewItems(true, tc::Vec3::zero());
  Move();
  DropItems();
  dropTime_ = 0;
}

void itemGrid::SetDropTargets() {
  const int R = rows(), C = columns();
  // Each column is walked from the bottom, so a lower piece has left before the one above looks
  // down. With pieces in rows 0 and 1 and rows 2 and 3 empty, row 1 goes to 3, then row 0 goes to
  // 2.
  for (int j = 0; j < C; ++j)
    for (int i = R - 1; i >= 0; --i) {
      Node* n = GetNode(i, j);
      Item* piece = n ? n->item.get() : nullptr;
      if (!piece || !piece->Movable()) continue;
      Node* target = GetNode(i + 1, j);
      if (!target || !target->CanGoThrough()) continue;
      if (!target->item) {
        for (int r = i + 2; r < R; ++r) {
          Node* s = GetNode(r, j);
          // A closed cell or a piece that cannot move ends the fall; a movable piece is looked
          // past.
          if (!s || !s->CanGoThrough() || (s->item && !s->item->Movable())) break;
          if (!s->item && s->CanStoreItem()) target = s;
        }
      }
      // The cell right below may let pieces through without being able to hold one. If no deeper
      // cell was found, the piece stays.
      if (!target->item && target->CanStoreItem()) movePiece(piece, n, target);
    }
}

// A zero `pos` means that new pieces start above their own column; any other value is a local
// position, and they start one cell above it. Without IsDrop they appear directly in their cells.
void itemGrid::GenerateNewItems(bool IsDrop, tc::Vec3 pos) {
  StageLoader* sl = StageLoader::instance.get();
  tc::Random& rng = engine().random();
  bool madeBreakable = false;
  const int R = rows(), C = columns();
  for (int j = 0; j < C; ++j) {
    int lowestFed = -1;
    for (int i = R - 1; i >= 0; --i) {
      Node* n = GetNode(i, j);
      if (!n || n->item || !n->CanGenerateNewItem()) continue;

      std::optional<std::vector<ITEM_TYPE>> collectibles;
      bool collectibleChance = false;
      if (i == 0) {
        collectibles = CheckGenerateCollectible();
        if (collectibles && !collectibles->empty()) {
          const auto& markers = sl ? sl->collectibleGenerateMarkers : std::vector<int>{};
          collectibleChance = markers.empty() || std::find(markers.begin(), markers.end(), j) != markers.end();
        }
      }
      const bool breakableChance = CheckGenerateMarshmallow();

      tc::Vec3 start;
      if (!(pos == tc::Vec3::zero())) {
        start = pos + tc::Vec3(0, NodeSize(), 0);
      } else {
        // Fixed at the lowest fed cell, so the whole column shares one shift and enters as a
        // stack. With rows 0 to 2 empty and no pass-through on top, the shift is 3 cells: row 2
        // starts at row -1, row 1 at -2 and row 0 at -3.
        if (lowestFed < 0) lowestFed = i;
        const int p = passThroughOnTop(*this, j);
        start = NodeLocalPosition(i, j) + tc::Vec3(0, static_cast<float>(lowestFed - p + 1) * NodeSize(), 0);
      }

      ITEM_TYPE kind = ITEM_TYPE::ITEM_RAMDOM;
      if (collectibleChance && rng.range(0, 2) == 1) {
        kind = (*collectibles)[static_cast<size_t>(rng.range(0, static_cast<int>(collectibles->size())))];
      } else if (breakableChance) {
        // At most one breakable piece is made per call, on an even chance. It also gets its try
        // when the collectible's draw failed.
        if (rng.range(0, 2) == 1 && !madeBreakable) {
          kind = ITEM_TYPE::BREAKABLE;
          madeBreakable = true;
        }
      }
      n->GenerateItem(kind);
      if (Item* piece = n->item.get()) piece->transform().setLocalPosition(IsDrop ? start : NodeLocalPosition(i, j));
    }
  }
}

void itemGrid::Move() {
  const int R = rows(), C = columns();
  for (int i = R - 1; i >= 0; --i)
    for (int j = 0; j < C; ++j) {
      Node* c = GetNode(i, j);
      if (!c || c->item || !c->CanStoreItem()) continue;
      Node* s = c->GetSourceNode();
      if (!s) continue;
      tc::Vec3 top = ColumnFirstItemPosition(0, s->j);
      // Zero means an empty column and must stay zero, as GenerateNewItems tests for it; a real
      // world position is converted to the board's local space.
      if (!(top == tc::Vec3::zero())) top = transform().inverseTransformPoint(top);
      std::vector<tc::Vec3> path = c->GetMovePath();
      // The source cell is appended last and the list then reversed, so the path starts where the
      // piece stands. A path holding only the source is not stored.
      path.push_back(NodeLocalPosition(s->i, s->j));
      Item* piece = s->item.get();
      movePiece(piece, s, c);
      if (path.size() > 1) {
        std::reverse(path.begin(), path.end());
        piece->dropPath = std::move(path);
      }
      // The slide left a gap in the source column. Closing and refilling it now gives the next
      // empty cell an up-to-date board to draw from.
      SetDropTargets();
      GenerateNewItems(true, top);
    }
}

void itemGrid::DropItems() {
  const int R = rows(), C = columns();
  for (int j = 0; j < C; ++j)
    for (int i = R - 1; i >= 0; --i)
      if (Node* n = GetNode(i, j))
        if (Item* piece = n->item.get()) piece->Drop();
}

Item* itemGrid::GetUpperItem(Node* node) const {
  if (!node) return nullptr;
  for (int r = node->i - 1; r >= 0; --r) {
    Node* above = GetNode(r, node->j);
    if (!above || !above->tile || above->tile->NoTile()) continue;
    if (above->item && above->item->Movable()) return above->item.get();
    // The nearest tiled cell above has no movable piece, so the answer comes from the cell just
    // under it. When that cell is directly above `node`, this is the node's own piece, or null.
    return GetNode(r + 1, node->j) ? GetNode(r + 1, node->j)->item.get() : nullptr;
  }
  return nullptr;
}
