// Closing the gaps: straight falls, new pieces from the top, diagonal slides, and each piece's
// fall to its cell; the board's animations, stepped as the game's tweens step.
#include <algorithm>
#include <cmath>

#include "board_model.h"

namespace rules {

namespace {
// PASS_THROUGH cells at the top of a column, before its first other cell.
int passThroughOnTop(const Board& g, int column) {
  // GenerateNewItems subtracts this count so that new pieces enter just above the first cell below
  // the run. Two such cells followed by another tile give 2.
  int count = 0;
  for (int r = 0; r < g.rows(); ++r) {
    const Cell* n = g.GetNode(r, column);
    if (!n || n->tile != TILE_TYPE::PASS_THROUGH) break;
    ++count;
  }
  return count;
}

// A point at share `u` of the way along the path, by segment length, straight segments.
Vec3 pathPoint(const std::vector<Vec3>& pts, float u) {
  if (pts.size() == 1) return pts[0];
  std::vector<float> len(pts.size() - 1);
  float total = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) total += len[i] = Vec3::distance(pts[i], pts[i + 1]);
  // With segments of 1 and 3 and u at 0.5, want starts at 2, the first segment takes 1, and the
  // point lies a third of the way along the second.
  float want = u * total;
  size_t seg = 0;
  while (seg + 1 < len.size() && want > len[seg]) want -= len[seg++];
  // A segment of no length counts as finished, which avoids dividing by zero.
  float local = len[seg] > 0 ? want / len[seg] : 1.f;
  if (u >= 1) return pts.back();
  return Vec3::lerp(pts[seg], pts[seg + 1], local);
}

float linear(float t) { return t <= 0 ? 0.f : t >= 1 ? 1.f : t; }
}  // namespace

// Changes only which cell owns the piece; its position stays until DropPiece animates it. The
// target must be empty, or its occupant loses its cell, and must differ from the source, which is
// cleared last.
void Board::movePiece(Piece* p, Cell* from, Cell* to) {
  to->item = p->id;
  p->cell = OrderOnBoard(to);
  from->item = 0;
  changed();
  raisePiece(EventKind::PIECE_MOVED, p);
}

void Board::Drop() {
  // Falls, new pieces and slides all fill an empty cell that can hold a piece: a board without
  // one only lets the pieces still falling land.
  // A refill that changed nothing changes nothing on the same board again.
  bool anyEmpty = false;
  for (const Cell& c : cells_)
    if (c.CanStoreItem() && !itemOf(&c)) {
      anyEmpty = true;
      break;
    }
  if (anyEmpty && refillIdleAt_ != boardVersion_) {
    const uint64_t before = boardVersion_;
    // The order matters: straight falls gather the gaps upwards, new pieces fill those open to the
    // top, and only the gaps still left are fed by diagonal slides.
    SetDropTargets();
    GenerateNewItems(true, Vec3::zero());
    Move();
    if (boardVersion_ == before) refillIdleAt_ = boardVersion_;
  }
  DropItems();
  dropTime_ = 0;
}

// Works from the bottom up, so a lower piece makes room first. With pieces in rows 0 and 1 above
// empty rows 2 and 3, the one in row 1 goes to 3 and then the one in row 0 goes to 2.
void Board::SetDropTargets() {
  const int R = rows_, C = columns_;
  for (int j = 0; j < C; ++j)
    for (int i = R - 1; i >= 0; --i) {
      Cell* n = node(i, j);
      Piece* p = itemOf(n);
      if (!p || !Movable(*p)) continue;
      Cell* target = node(i + 1, j);
      if (!target || !target->CanGoThrough()) continue;
      if (!itemOf(target)) {
        for (int r = i + 2; r < R; ++r) {
          Cell* s = node(r, j);
          if (!s || !s->CanGoThrough()) break;
          // A piece that cannot move ends the search; one that can is passed over, and a free cell
          // beneath it may still be chosen.
          if (Piece* q = itemOf(s); q && !Movable(*q)) break;
          if (!itemOf(s) && s->CanStoreItem()) target = s;
        }
      }
      // If the search found only a cell that lets pieces through but cannot hold one, the piece
      // stays where it is.
      if (!itemOf(target) && target->CanStoreItem()) movePiece(p, n, target);
    }
}

// The way up to row 0 must be open and free of pieces that cannot move. Missing cells are skipped,
// and movable pieces do not block.
bool Board::CanGenerateNewItem(const Cell* c) {
  if (!c->CanStoreItem()) return false;
  for (int r = c->i - 1; r >= 0; --r) {
    Cell* above = node(r, c->j);
    if (!above) continue;
    if (!above->CanGoThrough()) return false;
    if (Piece* q = itemOf(above); q && !Movable(*q)) return false;
  }
  return true;
}

void Board::GenerateNewItems(bool IsDrop, Vec3 pos) {
  bool madeBreakable = false;
  const int R = rows_, C = columns_;
  for (int j = 0; j < C; ++j) {
    // The lowest row filled in this column sets one common offset, so the new pieces start stacked
    // in order instead of on top of each other.
    int lowestFed = -1;
    for (int i = R - 1; i >= 0; --i) {
      Cell* n = node(i, j);
      if (!n || itemOf(n) || !CanGenerateNewItem(n)) continue;

      std::optional<std::vector<ITEM_TYPE>> collectibles;
      bool collectibleChance = false;
      // Collectibles are tried only for row 0, and an empty marker list allows them in each
      // column.
      if (i == 0) {
        collectibles = CheckGenerateCollectible();
        if (collectibles && !collectibles->empty()) {
          const auto& markers = level_.collectibleGenerateMarkers;
          collectibleChance = markers.empty() || std::find(markers.begin(), markers.end(), j) != markers.end();
        }
      }
      const bool breakableChance = CheckGenerateMarshmallow();

      Vec3 start;
      // A zero vector means the usual entry from the top; any other position places the new piece
      // one node above it.
      if (!(pos == Vec3::zero())) {
        start = pos + Vec3(0, kNodeSize, 0);
      } else {
        if (lowestFed < 0) lowestFed = i;
        const int p = passThroughOnTop(*this, j);
        // With rows 0 to 2 empty and nothing to pass through, the offset is 3 nodes: the piece for
        // row 2 starts one node above row 0, the next one a node higher, and so on.
        start = NodeLocalPosition(i, j) + Vec3(0, static_cast<float>(lowestFed - p + 1) * kNodeSize, 0);
      }

      ITEM_TYPE kind = ITEM_TYPE::ITEM_RAMDOM;
      if (collectibleChance && rng_.range(0, 2) == 1) {
        kind = (*collectibles)[static_cast<size_t>(rng_.range(0, static_cast<int>(collectibles->size())))];
      } else if (breakableChance) {
        // The draw comes before the flag is tested, so it uses up a random number even after a
        // breakable was made. At most one is made in a call.
        if (rng_.range(0, 2) == 1 && !madeBreakable) {
          kind = ITEM_TYPE::BREAKABLE;
          madeBreakable = true;
        }
      }
      GenerateItem(n, kind);
      // InstantiateItem has already put the piece on its cell; moving it to the start gives
      // DropPiece a distance to animate. The test covers GenerateItem making nothing.
      if (Piece* made = itemOf(n)) made->position = IsDrop ? start : NodeLocalPosition(i, j);
    }
  }
}

// Looks for a piece that can slide into the cell, trying straight up through open cells, then
// up-left, then up-right. Each step goes one row up, so the recursion ends. A piece directly above
// is not a source, since straight falls belong to SetDropTargets.
Cell* Board::GetSourceNode(const Cell* c) {
  auto openCell = [this](const Cell* n) { return n && !itemOf(n) && n->CanGoThrough(); };
  auto holdsMovable = [this](const Cell* n) {
    const Piece* p = itemOf(n);
    return n && p && Movable(*p);
  };
  Cell* up = around(c, -1, 0);
  if (openCell(up))
    if (Cell* s = GetSourceNode(up)) return s;
  for (Cell* side : {around(c, -1, -1), around(c, -1, 1)}) {
    if (!side) continue;
    if (openCell(side)) {
      if (Cell* s = GetSourceNode(side)) return s;
    } else if (holdsMovable(side)) {
      return side;
    }
  }
  return nullptr;
}

// Must make the same choices in the same order as GetSourceNode, or the path would lead away from
// the piece that moves. It lists points from the cell upwards and leaves out the source's own.
std::vector<Vec3> Board::GetMovePath(const Cell* c) {
  auto openCell = [this](const Cell* n) { return n && !itemOf(n) && n->CanGoThrough(); };
  auto holdsMovable = [this](const Cell* n) {
    const Piece* p = itemOf(n);
    return n && p && Movable(*p);
  };
  std::vector<Vec3> path;
  path.push_back(NodeLocalPosition(c->i, c->j));
  auto follow = [&](const Cell* via) {
    std::vector<Vec3> rest = GetMovePath(via);
    path.insert(path.end(), rest.begin(), rest.end());
  };
  Cell* up = around(c, -1, 0);
  if (openCell(up) && GetSourceNode(up)) {
    follow(up);
    return path;
  }
  for (Cell* side : {around(c, -1, -1), around(c, -1, 1)}) {
    if (!side) continue;
    if (openCell(side)) {
      if (GetSourceNode(side)) {
        follow(side);
        return path;
      }
    } else if (holdsMovable(side)) {
      return path;  // the source is next to this cell
    }
  }
  return path;
}

void Board::Move() {
  const int R = rows_, C = columns_;
  for (int i = R - 1; i >= 0; --i)
    for (int j = 0; j < C; ++j) {
      Cell* c = node(i, j);
      if (!c || itemOf(c) || !c->CanStoreItem()) continue;
      Cell* s = GetSourceNode(c);
      if (!s) continue;
      // The top position, the path and the source are all read before movePiece, because they
      // depend on who stands where.
      const Vec3 top = ColumnFirstItemPosition(0, s->j);
      std::vector<Vec3> path = GetMovePath(c);
      path.push_back(NodeLocalPosition(s->i, s->j));
      Piece* p = itemOf(s);
      movePiece(p, s, c);
      if (path.size() > 1) {
        // The path was gathered from the goal. For a slide from row 1, column 0 through row 2,
        // column 1 to row 3, column 1, it becomes (1,0), (2,1), (3,1).
        std::reverse(path.begin(), path.end());
        p->dropPath = std::move(path);
      }
      // The slide has freed a cell, so the falls and new pieces behind it are settled before the
      // next gap looks for a source.
      SetDropTargets();
      GenerateNewItems(true, top);
    }
}

void Board::DropItems() {
  const int R = rows_, C = columns_;
  for (int j = 0; j < C; ++j)
    for (int i = R - 1; i >= 0; --i)
      if (Piece* p = itemOf(node(i, j))) DropPiece(p);
}

void Board::stopDrops(PieceId id) {
  // Only marks the motions; runMotions takes them out after its pass, so the list is not changed
  // while being walked.
  for (auto& m : motions_)
    if (m->piece == id && m->drop) m->stopped = true;
}

void Board::DropPiece(Piece* p) {
  Cell* n = nodeOf(p);
  if (!n) return;
  const Vec3 target = NodeLocalPosition(n->i, n->j);
  // At rest in its cell (most pieces of every drop): nothing to do.
  if (!p->dropping && p->dropPath.empty() && std::fabs(p->position.x - target.x) <= 0.1f &&
      std::fabs(p->position.y - target.y) <= 0.1f)
    return;
  auto near = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
  // The flag makes each piece count once in dropping_, however often it is sent elsewhere.
  auto holdDrop = [this, p] {
    if (!p->holdsDrop) {
      ++dropping_;
      p->holdsDrop = true;
    }
  };
  if (p->dropping) {
    // Already falling to this cell: let it land. Sent elsewhere by a later drop: fall there
    // instead, or it would land on the cell it left.
    if (near(p->dropEnd, target)) return;
    stopDrops(p->id);
    p->dropping = false;
    if (p->holdsDrop) {
      --dropping_;
      p->holdsDrop = false;
    }
    // A path left from the earlier fall is kept only if it ends at the new cell.
    if (!p->dropPath.empty() && !near(p->dropPath.back(), target)) p->dropPath.clear();
  }
  p->dropping = true;
  const Vec3 current = p->position;
  const float perCell = settings_.dropTime;

  Motion m;
  m.call = MotionCall::DROP;
  m.piece = p->id;
  m.drop = true;
  if (p->dropPath.size() < 2) {
    p->dropPath.clear();
    if (std::fabs(current.x - target.x) <= 0.1f && std::fabs(current.y - target.y) <= 0.1f) {
      p->dropping = false;
      return;
    }
    holdDrop();
    p->dropEnd = target;
    m.kind = MotionKind::MOVE;
    m.path = {target};
    // Time follows the height: three cells at 0.1 seconds each take 0.3. A target at the same
    // height or higher gives 0, and the motion ends on its first step.
    m.duration = std::max(0.f, (current.y - target.y) / kNodeSize * perCell);
    addMotion(std::move(m));
    return;
  }

  holdDrop();
  // A piece waiting above the start of its path gets extra points straight up, one node apart,
  // until the path reaches its height; two nodes above means two more points.
  while (current.y > p->dropPath.front().y + 0.1f)
    p->dropPath.insert(p->dropPath.begin(), p->dropPath.front() + Vec3(0, kNodeSize, 0));
  p->dropEnd = p->dropPath.back();
  m.kind = MotionKind::MOVE_PATH;
  // Uses the height from before the position is changed below, and only the vertical distance, so
  // a slide takes as long as a straight fall of as many rows.
  m.duration = std::max(0.f, (current.y - p->dropPath.back().y) / kNodeSize * perCell);
  // The path starts where it starts, not where the piece happens to be.
  p->position = p->dropPath.front();
  // The first point is left out because runMotions puts the starting position in front of the path
  // itself.
  m.path.assign(p->dropPath.begin() + 1, p->dropPath.end());
  addMotion(std::move(m));
}

void Board::OnCompleteDrop(Piece* p) {
  // A piece no longer marked as falling has nothing to finish, so the sound and the count are left
  // alone.
  if (!p->dropping) return;
  sound("DropAudio");
  p->dropPath.clear();
  if (p->holdsDrop) {
    --dropping_;
    p->holdsDrop = false;
  }
  p->dropping = false;
}

// --- animations

void Board::addMotion(Motion m) {
  if (!piece(m.piece)) return;
  if (m.duration < 0) m.duration = 0;
  if (spareMotions_.empty()) {
    motions_.push_back(std::make_unique<Motion>(std::move(m)));
    return;
  }
  // A finished motion's room (and its paths' room) serves the next one.
  std::unique_ptr<Motion> spare = std::move(spareMotions_.back());
  spareMotions_.pop_back();
  // Assigning the new motion would replace this buffer, so it is taken out first, then put back
  // and emptied, which keeps its capacity.
  std::vector<Vec3> points = std::move(spare->points);
  *spare = std::move(m);
  spare->points = std::move(points);
  spare->points.clear();
  motions_.push_back(std::move(spare));
}

void Board::runMotions() {
  // Fixed before the loop: motions added by the callbacks wait for the next call.
  const size_t n = motions_.size();
  for (size_t k = 0; k < n; ++k) {
    // The list holds pointers, so this reference stays valid even when a callback adds motions and
    // the list reallocates.
    Motion& m = *motions_[k];
    if (m.stopped) continue;
    Piece* p = piece(m.piece);
    if (!p) {
      m.stopped = true;
      continue;
    }
    float dt = frameSeconds_;
    if (!m.begun) {
      m.waited += dt;
      dt = m.waited;
      m.begun = true;
      // The start is read on the first step, not when the motion was queued, because the piece may
      // have moved in between.
      m.startPos = p->position;
      m.startScale = p->scale;
      if (m.kind == MotionKind::MOVE_PATH) {
        m.points.clear();
        m.points.push_back(m.startPos);
        m.points.insert(m.points.end(), m.path.begin(), m.path.end());
      }
      if (m.call == MotionCall::DESTROY) OnStartDestroy(p);
      // OnStartDestroy sets off blasts and other rules, so the piece and the motion are both
      // checked again before going on.
      p = piece(m.piece);
      if (m.stopped || !p) continue;
    }
    m.elapsed += dt;
    const float dur = m.duration;
    // A duration of 0 counts as complete, which avoids a division by zero.
    const float raw = dur > 0 ? std::min(m.elapsed / dur, 1.f) : 1.f;
    const float e = linear(raw);
    switch (m.kind) {
      case MotionKind::MOVE:
        p->position = Vec3::lerp(m.startPos, m.path[0], e);
        break;
      case MotionKind::MOVE_PATH:
        p->position = pathPoint(m.points, e);
        break;
      case MotionKind::SCALE:
        p->scale = m.startScale + (0 - m.startScale) * e;
        break;
    }
    if (raw < 1) continue;
    // Marked before the callback, so the motion is already over for any code the callback reaches.
    m.stopped = true;
    if (m.call == MotionCall::DESTROY)
      OnCompleteDestroy(p);
    else if (m.call == MotionCall::DROP)
      OnCompleteDrop(p);
  }
  // Keeps the order of the running motions; the finished ones become spares only now, when no
  // reference into them is in use.
  auto kept = std::stable_partition(motions_.begin(), motions_.end(),
                                    [](const std::unique_ptr<Motion>& m) { return !m->stopped; });
  for (auto it = kept; it != motions_.end(); ++it) spareMotions_.push_back(std::move(*it));
  motions_.erase(kept, motions_.end());
}

}  // namespace rules
