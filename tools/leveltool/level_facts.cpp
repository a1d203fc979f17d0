/*
 * Works out what a level's board holds and how pieces and toys can move on it. factsOf walks the
 * cells once, counting blockers and special pieces while it draws two pictures of the board, one
 * bare and one with the blockers standing. FeedSim refills both pictures to find cells that are
 * never fed or that drain, and toyPaths follows collectibles from where they start to where they
 * can end. The counts and paths are finally boiled down to the set of features that the checks and
 * the levels page share.
 */
#include "level_facts.h"

#include <algorithm>
#include <deque>

namespace leveltool {

namespace {

// The same test stands in level_check.cpp; both must name the same tile types, or the targets and
// the facts would count different cells.
bool storesPiece(TILE_TYPE t) { return t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE; }

// The range tests for mines, lego boxes, rockets and collectibles rely on the enum keeping each
// family in one unbroken run.
bool isMine(ITEM_TYPE t) { return t >= ITEM_TYPE::MINE_1_LAYER && t <= ITEM_TYPE::MINE_6_LAYER; }
bool isLego(ITEM_TYPE t) { return t >= ITEM_TYPE::ROCK_CANDY_RANDOM && t <= ITEM_TYPE::ROCK_CANDY_6; }
bool isRocket(ITEM_TYPE t) { return t >= ITEM_TYPE::ROCKET_RANDOM && t <= ITEM_TYPE::ROCKET_6; }
bool isCollectible(ITEM_TYPE t) { return t >= ITEM_TYPE::COLLECTIBLE_1 && t <= ITEM_TYPE::COLLECTIBLE_20; }

// The refill as the board runs it, on a picture of the cells: pieces fall straight, new ones
// enter cells with nothing but open cells above them, and an empty cell takes a piece from
// above or, failing that, from the cell up and to its left or right. Pieces carry how many
// sideways slides brought them to where they stand.
class FeedSim {
 public:
  // Hole and Fixed stop a falling piece, Pass lets it through but never keeps it, and Cell can
  // hold one.
  enum class Kind { Hole, Pass, Fixed, Cell };
  FeedSim(int rows, int columns, std::vector<Kind> kinds)
      : rows_(rows), columns_(columns), kind_(std::move(kinds)), slides_(kind_.size(), -1) {}

  // Runs the refill of an emptied board until nothing moves.
  void fill() {
    // Falling and new pieces go first, then a single slide, then all over again, because a slide
    // may open a cell that a straight fall should fill. It ends once none of the three changes
    // anything; the guard is a hard stop on the number of rounds.
    for (int guard = 0; guard < 100000; ++guard) {
      bool moved = dropStraight();
      // generate() stands on the left so that it runs even when something has already dropped; the
      // other way round, || would skip it.
      moved = generate() || moved;
      if (slideOne()) continue;
      if (!moved) return;
    }
  }
  // True only for a Cell without a piece; holes, pass-through cells and fixed blockers are not
  // called empty.
  bool empty(int k) const { return kind_[static_cast<size_t>(k)] == Kind::Cell && slides_[static_cast<size_t>(k)] < 0; }
  int slides(int k) const { return slides_[static_cast<size_t>(k)]; }

 private:
  int rows_, columns_;
  // Must stay declared before slides_: members are initialised in this order, and the constructor
  // sizes slides_ from the kind_ it has just moved in.
  std::vector<Kind> kind_;
  std::vector<int> slides_;  // -1: no piece

  bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < rows_ && j < columns_; }
  int at(int i, int j) const { return i * columns_ + j; }
  Kind kind(int i, int j) const { return kind_[static_cast<size_t>(at(i, j))]; }
  bool holds(int i, int j) const { return kind(i, j) == Kind::Cell && slides_[static_cast<size_t>(at(i, j))] >= 0; }
  // The bounds test has to come first, since kind() and holds() index without checking.
  bool open(int i, int j) const {
    return inside(i, j) && (kind(i, j) == Kind::Pass || (kind(i, j) == Kind::Cell && !holds(i, j)));
  }
  // The piece takes its slide count along and adds the new steps; a straight fall adds 0. The cell
  // left behind becomes empty.
  void move(int from, int to, int extraSlides) {
    slides_[static_cast<size_t>(to)] = slides_[static_cast<size_t>(from)] + extraSlides;
    slides_[static_cast<size_t>(from)] = -1;
  }

  bool dropStraight() {
    bool moved = false;
    // Works from the bottom up, so a lower piece has made room before the one above it is moved,
    // and one pass settles the whole column.
    for (int j = 0; j < columns_; ++j)
      for (int i = rows_ - 2; i >= 0; --i) {
        if (!holds(i, j)) continue;
        int target = -1;
        // Looks down through open cells but remembers only those that can hold a piece. With a
        // pass-through cell in row 1 and an empty cell in row 2, a piece in row 0 lands in row 2;
        // were row 2 blocked, it would stay in row 0.
        for (int r = i + 1; r < rows_ && open(r, j); ++r)
          if (kind(r, j) == Kind::Cell) target = r;
        if (target < 0) continue;
        move(at(i, j), at(target, j), 0);
        moved = true;
      }
    return moved;
  }

  // Depends only on the kinds of the cells above, not on pieces standing there, so the answer for
  // a cell never changes during a run.
  bool generates(int i, int j) const {
    if (kind(i, j) != Kind::Cell) return false;
    for (int r = i - 1; r >= 0; --r)
      if (kind(r, j) == Kind::Hole || kind(r, j) == Kind::Fixed) return false;
    return true;
  }

  bool generate() {
    bool made = false;
    for (int j = 0; j < columns_; ++j)
      for (int i = rows_ - 1; i >= 0; --i)
        if (kind(i, j) == Kind::Cell && !holds(i, j) && generates(i, j)) {
          // The new piece is put straight into its cell with no slides, rather than falling in
          // from the top.
          slides_[static_cast<size_t>(at(i, j))] = 0;
          made = true;
        }
    return made;
  }

  // Where an empty or open cell takes its piece from, and how many sideways steps lie on the way.
  bool source(int i, int j, int& from, int& steps, int depth = 0) const {
    // Ends the search once it has gone deeper than rows plus columns.
    if (depth > rows_ + columns_) return false;
    // The cell above is tried first, and only if it is open. A piece standing there needs no case:
    // dropStraight has already run, so no piece is left with an open cell to fall to below it.
    if (open(i - 1, j) && source(i - 1, j, from, steps, depth + 1)) return true;
    for (int dj : {-1, 1}) {
      const int si = i - 1, sj = j + dj;
      if (!inside(si, sj)) continue;
      if (open(si, sj)) {
        if (source(si, sj, from, steps, depth + 1)) {
          // Steps add up on the way back. If the open neighbour draws its own piece from one step
          // aside, that is 1, and this step makes it 2; going straight up adds nothing.
          ++steps;
          return true;
        }
      } else if (holds(si, sj)) {
        from = at(si, sj);
        steps = 1;
        return true;
      }
    }
    return false;
  }

  bool slideOne() {
    // The lowest empty cell is served first, from left to right, and the function returns after
    // one move so that fill() can let pieces fall before the next slide.
    for (int i = rows_ - 1; i >= 0; --i)
      for (int j = 0; j < columns_; ++j) {
        if (kind(i, j) != Kind::Cell || holds(i, j)) continue;
        int from = -1, steps = 0;
        if (!source(i, j, from, steps)) continue;
        move(from, at(i, j), steps);
        return true;
      }
    return false;
  }
};

// A special piece's blast, for the chains a level lays out: does a breaker at a reach b?
bool blastReaches(ITEM_TYPE t, int ai, int aj, int bi, int bj) {
  // Judges by position alone; blockers in between are not considered. A bomb at (4, 4) reaches (5,
  // 5) but not (4, 6), while an X breaker at (2, 2) reaches (5, 5) along the diagonal.
  if (Item::IsColumnBreaker(t)) return aj == bj;
  if (Item::IsRowBreaker(t)) return ai == bi;
  if (Item::IsBombBreaker(t)) return std::abs(ai - bi) <= 1 && std::abs(aj - bj) <= 1;
  if (Item::IsXBreaker(t)) return std::abs(ai - bi) == std::abs(aj - bj);
  return false;
}

}  // namespace

// Written out by hand: a Feature missing here never gets into the campaign's page check or the
// \"new here\" column. The order is also the order in which both list things.
const std::vector<Feature>& allFeatures() {
  static const std::vector<Feature> all = {
      Feature::Waffle,   Feature::ThickWaffle, Feature::Crate,       Feature::PassThrough, Feature::Cage,
      Feature::Mine,     Feature::DeepMine,    Feature::Collectible, Feature::InnerExit,   Feature::PlacedBomb,
      Feature::Lego,     Feature::Rocket,      Feature::Rainbow,     Feature::CagedWaffle, Feature::BreakerChain,
      Feature::SideFeed, Feature::SixColours,
  };
  return all;
}

// The names are worded to fit inside sentences, such as \"shows cages before level 12\". Without a
// default, compilers that warn about switches can point out a feature that has no name.
std::string featureName(Feature f) {
  switch (f) {
    case Feature::Waffle:
      return "waffles";
    case Feature::ThickWaffle:
      return "waffles of two layers or more";
    case Feature::Crate:
      return "breakable crates";
    case Feature::PassThrough:
      return "cells pieces fall through";
    case Feature::Cage:
      return "cages";
    case Feature::Mine:
      return "toy mines";
    case Feature::DeepMine:
      return "toy mines of three layers or more";
    case Feature::Collectible:
      return "collectible toys";
    case Feature::InnerExit:
      return "toy exits inside the board";
    case Feature::PlacedBomb:
      return "a bomb or X breaker on the board";
    case Feature::Lego:
      return "lego boxes";
    case Feature::Rocket:
      return "rocket toys";
    case Feature::Rainbow:
      return "the rainbow piece";
    case Feature::CagedWaffle:
      return "cages over waffles";
    case Feature::BreakerChain:
      return "breakers that set each other off";
    case Feature::SideFeed:
      return "a board fed from the side";
    case Feature::SixColours:
      return "six colours";
  }
  return "?";
}

ToyPaths toyPaths(int rows, int columns, const std::function<char(int, int)>& cell, const std::vector<int>& sources) {
  // Letters for cells: '#' is a hole, '|' a cell toys only pass, 'B' a blocker and '.' a free
  // cell. Everything outside the board counts as a hole, so next() needs no bounds tests.
  auto at = [&](int i, int j) { return i >= 0 && j >= 0 && i < rows && j < columns ? cell(i, j) : '#'; };
  // Where a toy in (i, j) can go next: straight down, or into a cell fed from the side.
  auto next = [&](int i, int j) {
    std::vector<int> out;
    // A blocker below does not stop the path: it may be cleared during play, so the cell it stands
    // on counts as one a toy can reach.
    if (at(i + 1, j) != '#') out.push_back((i + 1) * columns + j);
    for (int dj : {-1, 1}) {
      // A sideways move needs a cell to land in that is not fed from straight above, which means a
      // hole or a blocker sits on top of it. If the neighbour in the toy's own row is free, that
      // column feeds itself and the toy does not slide over.
      const char below = at(i + 1, j + dj), top = at(i, j + dj);
      if ((below == '.' || below == 'B') && (top == '#' || top == 'B')) out.push_back((i + 1) * columns + j + dj);
    }
    return out;
  };
  ToyPaths p;
  // A breadth-first walk from all sources at once. Cells are marked when they are queued, so one
  // reached by two ways is not followed twice.
  p.reach.assign(static_cast<size_t>(rows * columns), 0);
  std::deque<int> queue(sources.begin(), sources.end());
  for (int k : sources) p.reach[static_cast<size_t>(k)] = 1;
  while (!queue.empty()) {
    const int k = queue.front();
    queue.pop_front();
    const auto moves = next(k / columns, k % columns);
    // No way on means the toy comes to rest here. Pass-through cells are left out, as nothing
    // stays in them.
    if (moves.empty() && at(k / columns, k % columns) != '|') p.restsAt.push_back(k);
    for (int nk : moves) {
      if (p.reach[static_cast<size_t>(nk)]) continue;
      p.reach[static_cast<size_t>(nk)] = 1;
      queue.push_back(nk);
    }
  }
  std::sort(p.restsAt.begin(), p.restsAt.end());
  return p;
}

// Row first, then column, both counted from 0: cell 22 on a board 9 wide is (2, 4).
std::string cellName(int order, int columns) {
  return "(" + std::to_string(order / columns) + ", " + std::to_string(order % columns) + ")";
}

// The order matters: the cell walk fills the two pictures, the feed runs on them, the toy paths
// read the blockers from the second, and the features are drawn last from the finished counts.
LevelFacts factsOf(const StageLevel& s) {
  LevelFacts f;
  f.rows = s.row;
  f.columns = s.column;
  const int n = s.row * s.column;
  auto tile = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= s.row || j >= s.column) return TILE_TYPE::NONE;
    return s.tileLayerData[static_cast<size_t>(i * s.column + j)];
  };
  // A colour counts only when its paired weight is above zero, so a listed colour that is never
  // dealt does not make a level a six-colour one.
  for (size_t k = 0; k < s.usingColors.size(); ++k)
    if (k < s.itemWeight.size() && s.itemWeight[k] > 0) ++f.colours;

  std::vector<FeedSim::Kind> open(static_cast<size_t>(n)), standing(static_cast<size_t>(n));
  std::vector<std::pair<int, ITEM_TYPE>> specials;
  for (int k = 0; k < n; ++k) {
    const TILE_TYPE t = s.tileLayerData[static_cast<size_t>(k)];
    const ITEM_TYPE item = s.itemLayerData[static_cast<size_t>(k)];
    const bool caged = s.lockLayerData[static_cast<size_t>(k)] == LOCK_TYPE::LOCK_1;
    const int waffle = static_cast<int>(s.breakableLayerData[static_cast<size_t>(k)]);
    FeedSim::Kind kind = t == TILE_TYPE::NONE ? FeedSim::Kind::Hole
                         : storesPiece(t)     ? FeedSim::Kind::Cell
                                              : FeedSim::Kind::Pass;
    open[static_cast<size_t>(k)] = kind;
    if (t == TILE_TYPE::NONE) ++f.holes;
    if (t == TILE_TYPE::PASS_THROUGH) ++f.passThrough;
    // Nothing lying on a hole or a pass-through cell is counted; such cells look the same in both
    // pictures.
    if (!storesPiece(t)) {
      standing[static_cast<size_t>(k)] = kind;
      continue;
    }
    ++f.cells;
    if (waffle > 0) {
      ++f.waffleCells;
      f.waffleLayers += waffle;
      f.maxWaffle = std::max(f.maxWaffle, waffle);
    }
    // A lock counts as a cage only over a piece. An empty locked cell adds nothing here and does
    // not block the feed below.
    if (caged && item != ITEM_TYPE::NONE) {
      ++f.cages;
      if (waffle > 0) ++f.cagedWaffles;
    }
    if (item == ITEM_TYPE::BREAKABLE) ++f.crates;
    if (isMine(item)) {
      const int layers = static_cast<int>(item) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER) + 1;
      ++f.mines;
      f.mineLayers += layers;
      f.maxMine = std::max(f.maxMine, layers);
    }
    if (isLego(item)) ++f.legos;
    if (item == ITEM_TYPE::ITEM_COLORCONE) ++f.rainbows;
    if (Item::IsBombBreaker(item)) ++f.bombs;
    if (Item::IsXBreaker(item)) ++f.crosses;
    if (Item::IsColumnBreaker(item) || Item::IsRowBreaker(item)) ++f.lines;
    if (Item::IsBreaker(item)) specials.emplace_back(k, item);
    if (isRocket(item)) f.rocketTarget = true;
    // Mines, lego boxes and caged pieces never fall: the refill has to go round them.
    const bool fixed = item != ITEM_TYPE::NONE && (isMine(item) || isLego(item) || caged);
    // Crates keep the kind Cell, so the simulated feed treats them like any place that can be
    // refilled.
    standing[static_cast<size_t>(k)] = fixed ? FeedSim::Kind::Fixed : kind;
  }
  // Tries both directions of each pair, since reach is not mutual: a column breaker reaches a bomb
  // five rows below, but the bomb does not reach back. One hit is enough to stop.
  for (size_t a = 0; a < specials.size() && !f.breakerChain; ++a)
    for (size_t b = 0; b < specials.size() && !f.breakerChain; ++b) {
      if (a == b) continue;
      const int ka = specials[a].first, kb = specials[b].first;
      f.breakerChain = blastReaches(specials[a].second, ka / s.column, ka % s.column, kb / s.column, kb % s.column);
    }

  // The feed: once with nothing in the way (cells no piece can ever reach), once with the
  // blockers standing as the level starts (cells that drain and stay empty until they go).
  FeedSim free(s.row, s.column, open), blocked(s.row, s.column, standing);
  free.fill();
  blocked.fill();
  for (int k = 0; k < n; ++k) {
    if (!storesPiece(s.tileLayerData[static_cast<size_t>(k)])) continue;
    // A cell the bare board can not feed goes into unfedCells and is not listed as draining too.
    // Cells under a standing blocker are not called draining, because they are not empty to begin
    // with.
    if (free.empty(k))
      f.unfedCells.push_back(k);
    else if (blocked.empty(k) && standing[static_cast<size_t>(k)] == FeedSim::Kind::Cell)
      f.drainCells.push_back(k);
    // Slides are taken from the bare board, so blockers that force a detour do not make a level
    // count as fed from the side.
    if (!free.empty(k)) f.sideFeedDepth = std::max(f.sideFeedDepth, free.slides(k));
  }

  for (TARGET_TYPE type : {s.target1Type, s.target2Type, s.target3Type, s.target4Type}) {
    if (type == TARGET_TYPE::BREAKABLE) f.crateTarget = true;
    if (type == TARGET_TYPE::COLLECTIBLE) f.collectibleTarget = true;
    if (type == TARGET_TYPE::ROCKET) f.rocketTarget = true;
  }

  // Collectibles: where they start and come in (the refill brings them into the top row of the
  // marked columns, every column when none is marked), and where they can fall.
  if (f.collectibleTarget) {
    for (int c : s.collectibleCollectColumnMarkers)
      if (storesPiece(tile(s.row - 1, c))) f.exits.push_back((s.row - 1) * s.column + c);
    for (int k : s.collectibleCollectNodeMarkers)
      if (k >= 0 && k < n && storesPiece(s.tileLayerData[static_cast<size_t>(k)])) f.exits.push_back(k);
    // A bottom cell can be marked both by its column and by its number. Sorting puts such twins
    // side by side, which unique needs to drop them.
    std::sort(f.exits.begin(), f.exits.end());
    f.exits.erase(std::unique(f.exits.begin(), f.exits.end()), f.exits.end());
    std::vector<int> sources;
    for (int k = 0; k < n; ++k)
      if (isCollectible(s.itemLayerData[static_cast<size_t>(k)]) &&
          storesPiece(s.tileLayerData[static_cast<size_t>(k)]))
        sources.push_back(k);
    // New toys can come in only when the level allows at least one on the board; an empty marker
    // list opens every column with a cell in the top row.
    if (s.collectibleMaxOnBoard > 0)
      for (int c = 0; c < s.column; ++c) {
        const auto& m = s.collectibleGenerateMarkers;
        if ((m.empty() || std::find(m.begin(), m.end(), c) != m.end()) && storesPiece(tile(0, c))) sources.push_back(c);
      }
    const auto paths = toyPaths(
        s.row, s.column,
        [&](int i, int j) {
          const TILE_TYPE t = tile(i, j);
          if (t == TILE_TYPE::NONE) return '#';
          if (t == TILE_TYPE::PASS_THROUGH) return '|';
          // Uses the picture with blockers, so toys may slide in beneath one, while toyPaths still
          // lets them through the blocker's own cell.
          return standing[static_cast<size_t>(i * s.column + j)] == FeedSim::Kind::Fixed ? 'B' : '.';
        },
        sources);
    const auto& seen = paths.reach;
    // toyPaths knows nothing of exits and follows a toy past them, so resting places that are
    // exits are sorted out here; the others are traps.
    for (int k : paths.restsAt)
      if (std::find(f.exits.begin(), f.exits.end(), k) == f.exits.end()) f.toyTraps.push_back(k);
    for (int e : f.exits) {
      if (!seen[static_cast<size_t>(e)]) {
        f.unreachableExits.push_back(e);
        continue;
      }
      f.collectibleReachesExit = true;
      // Counts as inside the board when its row is above the last. On a 9 by 9 board, exit 40 is
      // in row 4 and counts, while 76 is in row 8 and does not.
      if (e / s.column < s.row - 1) ++f.reachableInnerExits;
    }
  }

  auto has = [&](Feature x, bool on) {
    if (on) f.features.insert(x);
  };
  has(Feature::Waffle, f.waffleCells > 0);
  has(Feature::ThickWaffle, f.maxWaffle >= 2);
  // Crates and rockets count as shown through a target alone, even when none lies on the starting
  // board.
  has(Feature::Crate, f.crates > 0 || f.crateTarget);
  has(Feature::PassThrough, f.passThrough > 0);
  has(Feature::Cage, f.cages > 0);
  has(Feature::Mine, f.mines > 0);
  has(Feature::DeepMine, f.maxMine >= 3);
  has(Feature::Collectible, f.collectibleTarget);
  has(Feature::InnerExit, f.reachableInnerExits > 0);
  // Row and column breakers do not count here; only bombs and X breakers bring in this feature.
  has(Feature::PlacedBomb, f.bombs + f.crosses > 0);
  has(Feature::Lego, f.legos > 0);
  has(Feature::Rocket, f.rocketTarget);
  has(Feature::Rainbow, f.rainbows > 0);
  has(Feature::CagedWaffle, f.cagedWaffles > 0);
  has(Feature::BreakerChain, f.breakerChain);
  has(Feature::SideFeed, f.sideFeedDepth >= 3);
  has(Feature::SixColours, f.colours >= 6);
  return f;
}

}  // namespace leveltool
