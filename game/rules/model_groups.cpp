// Groups: the pieces of one colour connected through their four neighbours, found from one cell
// by a depth-first fill, and all groups of the board; and the marks standing groups earn.
#include <algorithm>

#include "board_model.h"

namespace rules {

void Board::FindMoreMatches(Cell* n, int color, MatchMap& countedNodes, FIND_DIRECTION direction) {
  Piece* p = itemOf(n);
  if (!p || p->destroying || p->color != color || countedNodes.contains(p) || !Matchable(p->type) || p->cell < 0)
    return;
  countedNodes.pieces.push_back(p);
  p->matchStamp = countedNodes.stamp;
  auto fill = [&](int di, int dj, FIND_DIRECTION d) {
    if (Cell* next = around(n, di, dj)) FindMoreMatches(next, color, countedNodes, d);
  };
  // A piece reached along a row looks along the row first, one reached along a column along the
  // column; either way the fill takes the whole group.
  if (direction == FIND_DIRECTION::ROW) {
    fill(0, -1, FIND_DIRECTION::ROW);
    fill(0, 1, FIND_DIRECTION::ROW);
    fill(-1, 0, FIND_DIRECTION::COLUMN);
    fill(1, 0, FIND_DIRECTION::COLUMN);
  } else if (direction == FIND_DIRECTION::COLUMN) {
    fill(-1, 0, FIND_DIRECTION::COLUMN);
    fill(1, 0, FIND_DIRECTION::COLUMN);
    fill(0, -1, FIND_DIRECTION::ROW);
    fill(0, 1, FIND_DIRECTION::ROW);
  }
}

std::optional<std::vector<Piece*>> Board::FindMatchesOf(Cell* n, FIND_DIRECTION direction, int matches) {
  Piece* p = itemOf(n);
  if (!p || !Matchable(p->type)) return std::nullopt;
  std::vector<Piece*> found;
  MatchMap map{found, nextStamp()};
  const auto need = static_cast<size_t>(std::max(matches, 0));
  if (direction != FIND_DIRECTION::COLUMN) {
    FindMoreMatches(n, p->color, map, FIND_DIRECTION::ROW);
    // Either way floods the whole group: one too small by rows is as small by columns.
    if (found.size() < need) return std::vector<Piece*>{};
  }
  if (direction != FIND_DIRECTION::ROW) {
    FindMoreMatches(n, p->color, map, FIND_DIRECTION::COLUMN);
    if (found.size() < need) found.clear();
  }
  return found;
}

void Board::readGroupColors() {
  const size_t n = cells_.size();
  groupColor_.resize(n);
  groupSeen_.assign(n, 0);
  groupFill_ = 0;
  for (size_t k = 0; k < n; ++k) {
    const Piece* p = itemOf(&cells_[k]);
    groupColor_[k] = p && !p->destroying && Matchable(p->type) ? p->color : -1;
  }
}

// The fill of FindMoreMatches by rows from one cell, on the colours read: an explicit stack
// visits the cells in the order the recursive fill would (each cell checked when its turn
// comes), appending them to groupCells_.
void Board::fillGroup(int start) {
  enum : int { kRow = 0, kColumn = 1 };
  const int color = groupColor_[static_cast<size_t>(start)];
  const int fill = ++groupFill_;
  groupCells_.clear();
  groupStack_.clear();
  groupStack_.push_back(start * 2 + kRow);
  while (!groupStack_.empty()) {
    const int top = groupStack_.back();
    groupStack_.pop_back();
    const int k = top >> 1;
    const auto uk = static_cast<size_t>(k);
    if (groupColor_[uk] != color || groupSeen_[uk] == fill) continue;
    groupSeen_[uk] = fill;
    groupCells_.push_back(k);
    const int32_t* a = cells_[uk].around;
    // Pushed last first: left, right, up, down along a row; up, down, left, right along a column.
    // A cell of another colour, or one taken already, would be passed over when its turn came.
    auto push = [this, color, fill](int32_t cell, int dir) {
      if (cell >= 0 && groupColor_[static_cast<size_t>(cell)] == color && groupSeen_[static_cast<size_t>(cell)] != fill)
        groupStack_.push_back(cell * 2 + dir);
    };
    if ((top & 1) == kRow) {
      push(a[7], kColumn);
      push(a[1], kColumn);
      push(a[5], kRow);
      push(a[3], kRow);
    } else {
      push(a[5], kRow);
      push(a[3], kRow);
      push(a[7], kColumn);
      push(a[1], kColumn);
    }
  }
}

int Board::GroupSize(Cell* n) {
  Piece* p = itemOf(n);
  if (!p || !Matchable(p->type)) return 0;
  readGroupColors();
  const int k = OrderOnBoard(n);
  if (groupColor_[static_cast<size_t>(k)] < 0) return 0;
  fillGroup(k);
  return groupCells_.size() < 2 ? 0 : static_cast<int>(groupCells_.size());
}

void Board::GroupsOnce(std::vector<Piece*>& pieces, std::vector<std::pair<uint32_t, uint32_t>>& spans) {
  // A group's later cells would find the same group again in another order; only the copy from
  // its first cell ever acts (its marks are set from it, and its pieces destroyed in its order).
  readGroupColors();
  const int n = static_cast<int>(cells_.size());
  for (int k = 0; k < n; ++k) {
    if (groupColor_[static_cast<size_t>(k)] < 0 || groupSeen_[static_cast<size_t>(k)] != 0) continue;
    fillGroup(k);
    if (groupCells_.size() < 2) continue;
    spans.emplace_back(static_cast<uint32_t>(pieces.size()), static_cast<uint32_t>(groupCells_.size()));
    for (int c : groupCells_) pieces.push_back(itemOf(&cells_[static_cast<size_t>(c)]));
  }
}

std::vector<std::vector<Piece*>> Board::Matches(FIND_DIRECTION direction, int matches) {
  std::vector<std::vector<Piece*>> out;
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      auto group = FindMatchesOf(node(i, j), direction, matches);
      if (group && static_cast<int>(group->size()) >= matches) out.push_back(std::move(*group));
    }
  return out;
}

std::vector<std::vector<const Piece*>> Board::GetMatches(FIND_DIRECTION direction, int matches) const {
  std::vector<std::vector<const Piece*>> out;
  for (auto& g : const_cast<Board*>(this)->Matches(direction, matches)) out.emplace_back(g.begin(), g.end());
  return out;
}

std::vector<std::vector<const Piece*>> Board::Groups() const {
  std::vector<Piece*> pieces;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  const_cast<Board*>(this)->GroupsOnce(pieces, spans);
  std::vector<std::vector<const Piece*>> out;
  out.reserve(spans.size());
  for (auto [first, size] : spans) out.emplace_back(pieces.begin() + first, pieces.begin() + first + size);
  return out;
}

std::optional<std::vector<const Piece*>> Board::FindMatches(int i, int j, FIND_DIRECTION direction, int matches) const {
  auto* self = const_cast<Board*>(this);
  Cell* n = self->node(i, j);
  if (!n) return std::nullopt;
  auto g = self->FindMatchesOf(n, direction, matches);
  if (!g) return std::nullopt;
  return std::vector<const Piece*>(g->begin(), g->end());
}

namespace {
// The piece of the group in the cell with the smallest board order.
Piece* topLeft(Piece* const* combine, size_t size) {
  Piece* best = nullptr;
  for (size_t k = 0; k < size; ++k)
    if (Piece* p = combine[k]; p->cell >= 0 && (!best || p->cell < best->cell)) best = p;
  return best;
}

bool anyMarked(Piece* const* combine, size_t size) {
  return std::any_of(combine, combine + size, [](const Piece* p) { return p->next != ITEM_TYPE::NONE; });
}

// 1: the first visited piece is R's right neighbour, 2: its bottom neighbour, 0: neither.
int markSide(Piece* const* combine, size_t size, int right, int bottom) {
  for (size_t k = 0; k < size; ++k) {
    if (right >= 0 && combine[k]->cell == right) return 1;
    if (bottom >= 0 && combine[k]->cell == bottom) return 2;
  }
  return 0;
}
}  // namespace

Piece* Board::markedSide(Piece* const* combine, size_t size, int* side) {
  *side = 0;
  if (anyMarked(combine, size)) return nullptr;
  Piece* r = topLeft(combine, size);
  if (!r) return nullptr;
  changed();
  const Cell* n = nodeOf(r);
  const Cell* right = around(n, 0, 1);
  const Cell* bottom = around(n, 1, 0);
  *side = markSide(combine, size, right ? OrderOnBoard(right) : -1, bottom ? OrderOnBoard(bottom) : -1);
  return r;
}

void Board::SetColRowBreakerCombine(Piece* const* combine, size_t size) {
  int side = 0;
  Piece* r = size > 0 ? markedSide(combine, size, &side) : nullptr;
  if (side == 1)
    r->next = GetColumnBreaker(r->type);
  else if (side == 2)
    r->next = GetRowBreaker(r->type);
}

void Board::SetRainbowCombine(Piece* const* combine, size_t size) {
  int side = 0;
  Piece* r = size >= 3 ? markedSide(combine, size, &side) : nullptr;
  if (side == 1)
    combine[2]->next = ITEM_TYPE::ITEM_COLORCONE;
  else if (side == 2)
    r->next = ITEM_TYPE::ITEM_COLORCONE;
}

}  // namespace rules
