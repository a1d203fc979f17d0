#include "players.h"

#include <algorithm>
#include <cmath>

namespace balance {

std::string modelName(Model m) {
  switch (m) {
    case Model::Careful:
      return "careful";
    case Model::Casual:
      return "casual";
    case Model::Random:
      return "random";
    case Model::Planner:
      return "planner";
  }
  return "?";
}

std::optional<Model> modelOfName(const std::string& name) {
  for (Model m : kModels)
    if (modelName(m) == name) return m;
  return std::nullopt;
}

bool isSpecial(Kind k) {
  return k == Kind::Column || k == Kind::Row || k == Kind::Bomb || k == Kind::Cross || k == Kind::Rainbow;
}

namespace {

bool groupable(const Cell& c) { return c.matchable && c.color > 0 && c.kind != Kind::Collectible; }

}  // namespace

std::vector<std::vector<int>> findGroups(const BoardView& v) {
  std::vector<std::vector<int>> groups;
  std::vector<char> seen(v.cells.size(), 0);
  std::vector<int> stack;
  for (int start = 0; start < static_cast<int>(v.cells.size()); ++start) {
    if (seen[start] || !groupable(v.cells[start])) continue;
    const int colour = v.cells[start].color;
    std::vector<int> group;
    stack.assign(1, start);
    seen[start] = 1;
    while (!stack.empty()) {
      int k = stack.back();
      stack.pop_back();
      group.push_back(k);
      const int i = k / v.columns, j = k % v.columns;
      const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
      for (int d = 0; d < 4; ++d) {
        int ni = i + di[d], nj = j + dj[d];
        if (!v.inside(ni, nj)) continue;
        int nk = ni * v.columns + nj;
        if (seen[nk] || !groupable(v.cells[nk]) || v.cells[nk].color != colour) continue;
        seen[nk] = 1;
        stack.push_back(nk);
      }
    }
    if (group.size() >= 2) {
      std::sort(group.begin(), group.end());
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

namespace {

struct Option {
  int cell = 0;            // the cell tapped
  std::vector<int> group;  // empty for a special piece fired on its own
  bool special = false;
};

std::vector<Option> options(const BoardView& v) {
  std::vector<Option> out;
  for (auto& g : findGroups(v)) {
    // A group holding a special piece fires it when tapped there; tap a plain member.
    int cell = g.front();
    for (int k : g)
      if (!isSpecial(v.cells[k].kind)) {
        cell = k;
        break;
      }
    out.push_back({cell, g, false});
  }
  for (int k = 0; k < static_cast<int>(v.cells.size()); ++k)
    if (isSpecial(v.cells[k].kind)) out.push_back({k, {}, true});
  return out;
}

Tap tapOf(const BoardView& v, int cell) { return {cell / v.columns, cell % v.columns}; }

// --- what one tap does, as far as the board can be seen: the cells cleared, the blockers hit.

// The cells a special piece reaches when it fires (its own cell included).
void blast(const BoardView& v, int cell, std::vector<char>& hit) {
  const int i = cell / v.columns, j = cell % v.columns;
  auto mark = [&](int a, int b) {
    if (v.inside(a, b)) hit[static_cast<size_t>(a * v.columns + b)] = 1;
  };
  mark(i, j);
  switch (v.cells[cell].kind) {
    case Kind::Column:
      for (int a = 0; a < v.rows; ++a) mark(a, j);
      break;
    case Kind::Row:
      for (int b = 0; b < v.columns; ++b) mark(i, b);
      break;
    case Kind::Bomb:
      for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) mark(i + a, j + b);
      break;
    case Kind::Cross:
      for (int d = -std::max(v.rows, v.columns); d <= std::max(v.rows, v.columns); ++d) {
        mark(i + d, j + d);
        mark(i + d, j - d);
      }
      break;
    case Kind::Rainbow:
      for (size_t k = 0; k < hit.size(); ++k) hit[k] = 1;
      break;
    default:
      break;
  }
}

struct Outcome {
  double value = 0;
  std::vector<char> cleared;  // cells emptied
};

int targetLeft(const BoardView& v, int kind, int color = -1) {
  int left = 0;
  for (const Target& t : v.targets)
    if (t.kind == kind && (color < 0 || t.color == color)) left += std::max(0, t.left);
  return left;
}

Outcome evaluate(const BoardView& v, const Option& o) {
  const size_t n = v.cells.size();
  std::vector<char> hit(n, 0), neighbour(n, 0);
  int made = 0;  // the breaker a big group leaves
  if (o.special) {
    blast(v, o.cell, hit);
  } else {
    for (int k : o.group) hit[k] = 1;
    made = static_cast<int>(o.group.size());
    // Special pieces inside the group go off too.
    for (int k : o.group)
      if (isSpecial(v.cells[k].kind)) blast(v, k, hit);
    // A tapped piece next to blockers damages them.
    for (int k : o.group) {
      const int i = k / v.columns, j = k % v.columns;
      const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
      for (int d = 0; d < 4; ++d)
        if (v.inside(i + di[d], j + dj[d])) {
          int nk = (i + di[d]) * v.columns + j + dj[d];
          const Cell& c = v.cells[nk];
          if (c.kind == Kind::Crate || c.kind == Kind::Mine || (c.kind == Kind::Lego && c.color == v.cells[k].color))
            neighbour[nk] = 1;
        }
    }
  }
  // Counts per target kind.
  double value = 0;
  int colourGain[21] = {};
  int waffles = 0, cages = 0, crates = 0, mines = 0, legos = 0, rockets = 0, lines = 0, bombs = 0, crosses = 0,
      rainbows = 0, pieces = 0;
  Outcome out;
  out.cleared.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const Cell& c = v.cells[k];
    if (!hit[k] && !neighbour[k]) continue;
    if (c.kind == Kind::None) continue;
    const bool direct = hit[k] != 0;
    if (c.cage && direct) {
      ++cages;  // the cage takes the hit, the piece stays
      continue;
    }
    switch (c.kind) {
      case Kind::Plain:
        ++colourGain[c.color];
        break;
      case Kind::Column:
      case Kind::Row:
        ++lines;
        break;
      case Kind::Bomb:
        ++bombs;
        break;
      case Kind::Cross:
        ++crosses;
        break;
      case Kind::Rainbow:
        ++rainbows;
        break;
      case Kind::Crate:
        ++crates;
        break;
      case Kind::Mine:
        ++mines;
        break;
      case Kind::Lego:
        ++legos;
        break;
      case Kind::Rocket:
        ++rockets;
        break;
      default:
        break;
    }
    if (c.kind == Kind::Collectible) continue;
    if (c.waffle > 0 && direct && c.kind != Kind::Crate && c.kind != Kind::Mine && c.kind != Kind::Lego &&
        c.kind != Kind::Rocket)
      ++waffles;
    ++pieces;
    if (c.kind != Kind::Mine || c.mineLayers <= 1) out.cleared[k] = 1;
  }
  auto gain = [&](int have, int kind, int color = -1) { return std::min(have, targetLeft(v, kind, color)); };
  for (int c = 1; c <= 6; ++c) value += 10.0 * gain(colourGain[c], kItem, c);
  value += 12.0 * gain(waffles, kWaffle) + 12.0 * gain(cages, kCage) + 12.0 * gain(crates, kCrate) +
           12.0 * gain(mines, kMine) + 12.0 * gain(legos, kLego) + 12.0 * gain(rockets, kRocket) +
           12.0 * gain(lines, kLineBreaker) + 12.0 * gain(bombs, kBombBreaker) + 12.0 * gain(crosses, kXBreaker) +
           12.0 * gain(rainbows, kRainbow);
  if (targetLeft(v, kScore) > 0) value += 0.6 * pieces;
  // A breaker made now is worth a few pieces later, more when the level asks for that kind.
  if (made >= 5) {
    value += made >= 7 ? 16 : made == 6 ? 12 : 8;
    if (made >= 7 && targetLeft(v, kXBreaker) > 0) value += 10;
    if (made == 6 && targetLeft(v, kBombBreaker) > 0) value += 10;
    if (made == 5 && targetLeft(v, kLineBreaker) > 0) value += 10;
  }
  // Collectibles move down by the cells cleared below them; one that comes to its exit counts.
  if (targetLeft(v, kCollectible) > 0)
    for (size_t k = 0; k < n; ++k) {
      if (v.cells[k].kind != Kind::Collectible) continue;
      const int i = static_cast<int>(k) / v.columns, j = static_cast<int>(k) % v.columns;
      int fall = 0, below = 0;
      for (int a = i + 1; a < v.rows; ++a) {
        const size_t b = static_cast<size_t>(a * v.columns + j);
        if (!v.cells[b].playable) continue;
        ++below;
        if (out.cleared[b]) ++fall;
      }
      value += 6.0 * fall;
      if (below > 0 && fall == below) value += 25;  // straight to the bottom row
    }
  out.value = value + 0.05 * pieces;
  return out;
}

// The board after the tap with the cleared cells filled from above (new pieces unknown).
BoardView afterTap(const BoardView& v, const std::vector<char>& cleared) {
  BoardView w = v;
  for (size_t k = 0; k < cleared.size(); ++k)
    if (cleared[k]) {
      Cell& c = w.cells[k];
      const int waffle = c.waffle > 0 && (c.kind == Kind::Plain || isSpecial(c.kind)) ? c.waffle - 1 : c.waffle;
      c = Cell{.playable = c.playable, .passThrough = c.passThrough, .waffle = waffle};
    }
  for (int j = 0; j < w.columns; ++j) {
    int write = w.rows - 1;
    for (int i = w.rows - 1; i >= 0; --i) {
      Cell& c = w.cells[static_cast<size_t>(i * w.columns + j)];
      if (!c.playable && !c.passThrough) {
        write = i - 1;  // a hole stops the fall
        continue;
      }
      if (!c.playable) continue;
      if (c.kind != Kind::None && !c.movable) {
        write = i - 1;
        continue;
      }
      if (c.kind == Kind::None) continue;
      while (write > i && !w.cells[static_cast<size_t>(write * w.columns + j)].playable) --write;
      if (write > i) {
        Cell& to = w.cells[static_cast<size_t>(write * w.columns + j)];
        std::swap(to.kind, c.kind);
        std::swap(to.color, c.color);
        std::swap(to.mineLayers, c.mineLayers);
        std::swap(to.matchable, c.matchable);
        std::swap(to.movable, c.movable);
      }
      --write;
    }
  }
  return w;
}

std::optional<Tap> careful(const BoardView& v, std::mt19937_64& rng) {
  auto opts = options(v);
  if (opts.empty()) return std::nullopt;
  double best = -1e9;
  size_t pick = 0;
  for (size_t k = 0; k < opts.size(); ++k) {
    Outcome now = evaluate(v, opts[k]);
    // A move ahead: the best the next tap can do on the board this one leaves.
    BoardView next = afterTap(v, now.cleared);
    double ahead = 0;
    for (const Option& o : options(next)) ahead = std::max(ahead, evaluate(next, o).value);
    // Firing a special piece costs no move; a group does.
    double total = now.value + 0.6 * ahead - (opts[k].special ? 0 : 2.0);
    total += std::uniform_real_distribution<double>(0, 0.01)(rng);  // ties broken by the seed
    if (total > best) {
      best = total;
      pick = k;
    }
  }
  return tapOf(v, opts[pick].cell);
}

// --- the planner: what each target still needs sets its worth, and the move ahead is looked
// at on boards refilled with pieces drawn as the game draws them.

// Worth of one unit of progress on each slot: a target far from done weighs more than one
// nearly met, so the planner keeps every target moving instead of finishing the easy one.
struct Worths {
  double slot[4] = {};
};

Worths worthsOf(const BoardView& v) {
  Worths w;
  for (int k = 0; k < 4; ++k) {
    const Target& t = v.targets[k];
    if (t.kind == 0 || t.left <= 0 || t.amount <= 0) continue;
    const double behind = static_cast<double>(t.left) / static_cast<double>(t.amount);
    w.slot[k] = (t.kind == kScore ? 0.04 : 8.0) * (1.0 + 2.0 * behind);
  }
  return w;
}

// Progress a set of hit cells (and the blockers beside a cleared group) makes, slot by slot.
double progressOf(const BoardView& v, const Worths& w, const std::vector<char>& hit, const std::vector<char>& side,
                  std::vector<char>* cleared) {
  int gain[4] = {};
  int pieces = 0;
  auto add = [&](int kind, int colour) {
    for (int k = 0; k < 4; ++k) {
      const Target& t = v.targets[k];
      if (t.kind == kind && t.left > gain[k] && (kind != kItem || t.color == colour)) {
        ++gain[k];
        return;
      }
    }
  };
  for (size_t k = 0; k < v.cells.size(); ++k) {
    if (!hit[k] && !side[k]) continue;
    const Cell& c = v.cells[k];
    if (c.kind == Kind::None || c.kind == Kind::Collectible) continue;
    if (c.cage && hit[k]) {
      add(kCage, 0);
      continue;
    }
    switch (c.kind) {
      case Kind::Plain:
        add(kItem, c.color);
        break;
      case Kind::Column:
      case Kind::Row:
        add(kLineBreaker, 0);
        break;
      case Kind::Bomb:
        add(kBombBreaker, 0);
        break;
      case Kind::Cross:
        add(kXBreaker, 0);
        break;
      case Kind::Rainbow:
        add(kRainbow, 0);
        break;
      case Kind::Crate:
        add(kCrate, 0);
        break;
      case Kind::Mine:
        add(kMine, 0);
        break;
      case Kind::Lego:
        add(kLego, 0);
        break;
      case Kind::Rocket:
        add(kRocket, 0);
        break;
      default:
        break;
    }
    if (hit[k] && c.waffle > 0 && (c.kind == Kind::Plain || isSpecial(c.kind))) add(kWaffle, 0);
    ++pieces;
    if (cleared && (c.kind != Kind::Mine || c.mineLayers <= 1)) (*cleared)[k] = 1;
  }
  double value = 0;
  for (int k = 0; k < 4; ++k) value += w.slot[k] * gain[k];
  for (int k = 0; k < 4; ++k)
    if (v.targets[k].kind == kScore && v.targets[k].left > 0) value += w.slot[k] * 10 * pieces;
  return value;
}

struct Plan {
  double value = 0;
  std::vector<char> cleared;
};

// One tap as the planner sees it: the cells it clears and what that does for the targets, the
// breaker a big group leaves valued by what it would reach where it stands, and the toys it
// brings closer to their exits.
Plan planTap(const BoardView& v, const Worths& w, const Option& o) {
  const size_t n = v.cells.size();
  std::vector<char> hit(n, 0), side(n, 0);
  if (o.special) {
    blast(v, o.cell, hit);
  } else {
    for (int k : o.group) {
      hit[static_cast<size_t>(k)] = 1;
      if (isSpecial(v.cells[static_cast<size_t>(k)].kind)) blast(v, k, hit);
      const int i = k / v.columns, j = k % v.columns;
      const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
      for (int d = 0; d < 4; ++d) {
        if (!v.inside(i + di[d], j + dj[d])) continue;
        const size_t nk = static_cast<size_t>((i + di[d]) * v.columns + j + dj[d]);
        const Cell& c = v.cells[nk];
        if (c.kind == Kind::Crate || c.kind == Kind::Mine ||
            (c.kind == Kind::Lego && c.color == v.cells[static_cast<size_t>(k)].color))
          side[nk] = 1;
      }
    }
  }
  Plan p;
  p.cleared.assign(n, 0);
  p.value = progressOf(v, w, hit, side, &p.cleared);
  const int size = static_cast<int>(o.group.size());
  if (size >= 5) {
    // The breaker stays in the tapped cell: what its blast would reach from there.
    BoardView after = v;
    Cell& at = after.cells[static_cast<size_t>(o.cell)];
    at.kind = size >= 7 ? Kind::Cross : size == 6 ? Kind::Bomb : Kind::Column;
    std::vector<char> reach(n, 0), none(n, 0);
    blast(after, o.cell, reach);
    for (int k : o.group)
      if (k != o.cell) reach[static_cast<size_t>(k)] = 0;
    p.value += 0.5 * progressOf(after, w, reach, none, nullptr) + 3.0;
    const int wanted = size >= 7 ? kXBreaker : size == 6 ? kBombBreaker : kLineBreaker;
    for (int k = 0; k < 4; ++k)
      if (v.targets[k].kind == wanted && v.targets[k].left > 0) p.value += w.slot[k];
  }
  // A toy moves down by the cells cleared under it; one that reaches the bottom of its column
  // is as good as collected.
  for (int k = 0; k < 4; ++k) {
    if (v.targets[k].kind != kCollectible || v.targets[k].left <= 0) continue;
    for (size_t c = 0; c < n; ++c) {
      if (v.cells[c].kind != Kind::Collectible) continue;
      const int i = static_cast<int>(c) / v.columns, j = static_cast<int>(c) % v.columns;
      int fall = 0, below = 0;
      for (int a = i + 1; a < v.rows; ++a) {
        const size_t b = static_cast<size_t>(a * v.columns + j);
        if (!v.cells[b].playable) {
          if (!v.cells[b].passThrough) break;
          continue;
        }
        ++below;
        fall += p.cleared[b];
      }
      p.value += w.slot[k] * (0.4 * fall + (below > 0 && fall == below ? 1.5 : 0));
    }
  }
  return p;
}

// The board after a tap as the game refills it: pieces fall straight, and cells with an open
// column above them take new pieces in the level's colours.
BoardView refilled(const BoardView& v, const std::vector<char>& cleared, std::mt19937_64& rng) {
  BoardView w = afterTap(v, cleared);
  if (w.colors.empty()) return w;
  std::uniform_int_distribution<size_t> colour(0, w.colors.size() - 1);
  for (int j = 0; j < w.columns; ++j)
    for (int i = 0; i < w.rows; ++i) {
      Cell& c = w.cells[static_cast<size_t>(i * w.columns + j)];
      if (!c.playable && !c.passThrough) break;  // a hole: nothing comes in below it
      if (c.kind != Kind::None && !c.movable) break;
      if (!c.playable || c.kind != Kind::None) continue;
      c.kind = Kind::Plain;
      c.color = w.colors[colour(rng)];
      c.matchable = c.movable = true;
    }
  return w;
}

std::optional<Tap> planner(const BoardView& v, std::mt19937_64& rng) {
  auto opts = options(v);
  if (opts.empty()) return std::nullopt;
  const Worths w = worthsOf(v);
  std::vector<Plan> plans;
  std::vector<size_t> order(opts.size());
  for (size_t k = 0; k < opts.size(); ++k) {
    plans.push_back(planTap(v, w, opts[k]));
    order[k] = k;
  }
  // Only the most promising taps are looked past.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plans[a].value > plans[b].value; });
  constexpr size_t kBeam = 6;
  constexpr int kSamples = 2;
  double best = -1e9;
  size_t pick = order.front();
  for (size_t r = 0; r < order.size() && r < kBeam; ++r) {
    const size_t k = order[r];
    double ahead = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
      const BoardView next = refilled(v, plans[k].cleared, rng);
      const Worths wn = worthsOf(next);
      double top = 0;
      for (const Option& o : options(next)) top = std::max(top, planTap(next, wn, o).value);
      ahead += top / kSamples;
    }
    // Firing a special piece spends no move. The planner does not look at how many moves are left,
    // so a game with more moves plays the same until the fewer would have run out (the tuner
    // counts on that).
    const double cost = opts[k].special ? 0 : 3.0;
    double total = plans[k].value + 0.7 * ahead - cost;
    total += std::uniform_real_distribution<double>(0, 0.01)(rng);
    if (total > best) {
      best = total;
      pick = k;
    }
  }
  return tapOf(v, opts[pick].cell);
}

std::optional<Tap> casual(const BoardView& v, std::mt19937_64& rng) {
  auto opts = options(v);
  if (opts.empty()) return std::nullopt;
  // Sees the big groups and what a tap does to the targets right now (no look further), and
  // picks by chance among them, the better ones more often.
  std::vector<double> weights;
  for (const Option& o : opts) {
    const double now = std::max(0.0, evaluate(v, o).value);
    const double size = o.special ? 3.0 : static_cast<double>(o.group.size());
    weights.push_back(size * size + 3.0 * now);
  }
  std::discrete_distribution<size_t> d(weights.begin(), weights.end());
  return tapOf(v, opts[d(rng)].cell);
}

std::optional<Tap> randomTap(const BoardView& v, std::mt19937_64& rng) {
  auto opts = options(v);
  if (opts.empty()) return std::nullopt;
  std::uniform_int_distribution<size_t> d(0, opts.size() - 1);
  return tapOf(v, opts[d(rng)].cell);
}

}  // namespace

std::optional<BoosterUse> chooseBooster(const BoardView& v, const int held[4]) {
  const Worths w = worthsOf(v);
  const size_t n = v.cells.size();
  std::vector<char> none(n, 0);
  std::optional<BoosterUse> best;
  auto consider = [&](BoosterKind kind, int cell, const std::vector<char>& hit) {
    const double value = progressOf(v, w, hit, none, nullptr);
    if (value > 0 && (!best || value > best->value)) best = BoosterUse{kind, tapOf(v, cell), value};
  };
  auto aimable = [&](int k) {
    const Cell& c = v.cells[static_cast<size_t>(k)];
    return c.kind != Kind::None && c.kind != Kind::Collectible;
  };
  for (int k = 0; k < static_cast<int>(n); ++k) {
    if (!aimable(k)) continue;
    const int i = k / v.columns, j = k % v.columns;
    if (held[static_cast<int>(BoosterKind::Hammer)] > 0) {
      std::vector<char> hit(n, 0);
      hit[static_cast<size_t>(k)] = 1;
      consider(BoosterKind::Hammer, k, hit);
    }
    // A line is aimed at its first piece, so each line is weighed once.
    bool firstInColumn = true, firstInRow = true;
    for (int a = 0; a < i; ++a) firstInColumn = firstInColumn && !aimable(a * v.columns + j);
    for (int b = 0; b < j; ++b) firstInRow = firstInRow && !aimable(i * v.columns + b);
    if (held[static_cast<int>(BoosterKind::Column)] > 0 && firstInColumn) {
      std::vector<char> hit(n, 0);
      for (int a = 0; a < v.rows; ++a) hit[static_cast<size_t>(a * v.columns + j)] = 1;
      consider(BoosterKind::Column, k, hit);
    }
    if (held[static_cast<int>(BoosterKind::Row)] > 0 && firstInRow) {
      std::vector<char> hit(n, 0);
      for (int b = 0; b < v.columns; ++b) hit[static_cast<size_t>(i * v.columns + b)] = 1;
      consider(BoosterKind::Row, k, hit);
    }
  }
  // The rainbow booster takes a plain piece and clears every piece of its colour.
  if (held[static_cast<int>(BoosterKind::Rainbow)] > 0)
    for (int colour : v.colors) {
      int at = -1;
      std::vector<char> hit(n, 0);
      for (int k = 0; k < static_cast<int>(n); ++k) {
        const Cell& c = v.cells[static_cast<size_t>(k)];
        if (c.color != colour || c.kind == Kind::Collectible || c.kind == Kind::None) continue;
        hit[static_cast<size_t>(k)] = 1;
        if (at < 0 && c.kind == Kind::Plain) at = k;
      }
      if (at >= 0) consider(BoosterKind::Rainbow, at, hit);
    }
  return best;
}

std::optional<Tap> chooseTap(Model model, const BoardView& v, std::mt19937_64& rng) {
  switch (model) {
    case Model::Careful:
      return careful(v, rng);
    case Model::Casual:
      return casual(v, rng);
    case Model::Random:
      return randomTap(v, rng);
    case Model::Planner:
      return planner(v, rng);
  }
  return std::nullopt;
}

}  // namespace balance
