/*
 * Turns a hand-written table of plans into complete level designs: the board, the pieces, waffles
 * and cages on it, and the properties with its targets and rules. designLevel() looks up a plan
 * and its outline, then fills grids of equal size cell by cell, with inPattern() deciding where
 * each blocker goes. It counts what it really placed and builds the blockers' targets and label
 * text from those counts. Order matters: blockers come before collectibles, which start on cells
 * still plain, and the targets are cut to four at the end.
 */
#include "designs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace leveltool {

namespace {

#include "shapes.inc"

// Where a blocker goes, as a rule over the cells of the board.
bool inPattern(const std::string& p, int i, int j, int rows, int cols) {
  // Integer division puts the centre of an odd-sized board exactly in the middle, (4, 4) on 9 by
  // 9; with an even size it is the cell just past the middle. di and dj are the distances from it.
  const int ci = rows / 2, cj = cols / 2;
  const int di = std::abs(i - ci), dj = std::abs(j - cj);
  if (p == "center3") return di <= 1 && dj <= 1;
  if (p == "center5") return di <= 2 && dj <= 2;
  // The larger distance is 2 only on the rim of the 5 by 5 block, which makes 16 cells.
  if (p == "center5ring") return std::max(di, dj) == 2;
  if (p == "middle3rows") return di <= 1;
  if (p == "middle3cols") return dj <= 1;
  if (p == "bottom1") return i == rows - 1;
  if (p == "bottom2") return i >= rows - 2;
  if (p == "bottom3") return i >= rows - 3;
  if (p == "top2") return i <= 1;
  if (p == "top3") return i <= 2;
  // Rows and columns given by number count from 0 at the top left and do not move with the board's
  // size, unlike the bottom and shelf rules.
  if (p == "row3") return i == 3;
  if (p == "row5") return i == 5;
  if (p == "rows45") return i == 4 || i == 5;
  if (p == "edge") return i == 0 || j == 0 || i == rows - 1 || j == cols - 1;
  if (p == "corners3") return (i < 3 || i >= rows - 3) && (j < 3 || j >= cols - 3);
  if (p == "sides2") return j <= 1 || j >= cols - 2;
  if (p == "sides1") return j == 0 || j == cols - 1;
  if (p == "checker") return (i + j) % 2 == 0;
  if (p == "checkerlow") return (i + j) % 2 == 0 && i >= rows / 2;
  // On 9 by 9 this gives nine single cells, at rows and columns 1, 4 and 7.
  if (p == "sparse") return i % 3 == 1 && j % 3 == 1;
  if (p == "diagonals") return di == dj;
  if (p == "xbig") return di == dj && di >= 1;
  if (p == "cols147") return j == 1 || j == 4 || j == 7;
  if (p == "cols26") return j == 2 || j == 6;
  if (p == "col4") return j == cj;
  // Two rows that leave the bottom two free: rows 5 and 6 of nine.
  if (p == "lowband") return i >= rows - 4 && i <= rows - 3;
  if (p == "midband") return i >= 3 && i <= 5;
  if (p == "lowcenter") return i >= rows - 3 && dj <= 2;
  if (p == "highcenter") return i <= 2 && dj <= 2;
  // Every second cell of one row. shelf2 lies one row higher on the other columns, so a plan such
  // as level 67 can use both without overlap.
  if (p == "shelf") return i == rows - 3 && j % 2 == 1;
  if (p == "shelf2") return i == rows - 4 && j % 2 == 0;
  if (p == "left") return j <= 3;
  if (p == "right") return j >= cols - 4;
  if (p == "all") return true;
  // An unknown name matches no cell, so its blocker places nothing and adds no target.
  return false;
}

enum class F { Waffle, Cage, Crate, Mine, Lego, Collectible, Rocket, Rainbow, Breaker };

struct Feature {
  F kind;
  std::string where;  // a pattern, or for collectibles the columns as digits ("147")
  // For waffles and mines this is written into the grid as a single digit, so it has to stay
  // between 1 and 9.
  int n = 1;          // layers, or collectibles asked for
  char piece = 0;     // a lego box's colour letter, a breaker's letter
};

// Targets beyond the ones the blockers bring: colour pieces, breakers, rainbow pieces, score.
struct Goal {
  int type;
  int amount;
  // Must lie between 1 and the plan's colours, since designLevel() indexes with it unchecked. It
  // is a position, not a colour number: the second colour of level 11 is number 1, blue.
  int colour = 0;  // for colour pieces: the n-th colour the level deals (1-based)
};

struct Plan {
  int level;
  // A key of kShapes; without a match designLevel() returns no design.
  const char* shape;
  int colours;
  // Blockers that compete for a cell are placed in list order and the earlier one keeps it, so
  // reordering them can change the counts in the targets. Waffles have their own grid and compete
  // only with other waffles.
  std::vector<Feature> features;
  std::vector<Goal> goals;
};

// Target types as they are written into the target properties. Those of the blockers, toys and
// rockets (3, 4, 5, 9, 11, 12, 13) stand as plain numbers in designLevel(), so a new type must
// avoid them too.
constexpr int kItem = 2, kLine = 6, kBomb = 7, kCross = 8, kRainbow = 10, kScore = 1;

// The designs. Saw-tooth: every fifth level leans harder (more colours, more to do), the
// next ones ease off; what is new arrives on the levels the tutorial pages expect.
// clang-format off
const std::vector<Plan> kPlans = {
  // 11-15: lego boxes (12), rocket toys (13), the rainbow piece (15)
  {11, "hourglass", 4, {{F::Waffle, "middle3rows", 1}}, {{kItem, 20, 2}}},
  {12, "full", 4, {{F::Lego, "shelf"}}, {{kItem, 15, 1}}},
  {13, "diamond", 4, {}, {{kItem, 15, 3}}},  // rockets are added below
  {14, "towers", 5, {{F::Lego, "shelf2"}}, {{kItem, 15, 1}}},
  {15, "diamond", 4, {{F::Rainbow, "center3"}}, {{kRainbow, 2}, {kItem, 30, 1}}},
  // 16-20: three-layer waffles and cages over them (16), breakers set off together (18)
  {16, "octagon", 4, {{F::Waffle, "center3", 3}, {F::Cage, "center3"}}, {}},
  {17, "bridge", 4, {{F::Crate, "bottom2"}}, {{kItem, 18, 2}}},
  {18, "full", 4, {{F::Breaker, "sparse", 1, 'c'}}, {{kLine, 6}, {kBomb, 2}}},
  {19, "comb", 4, {{F::Collectible, "048", 2}, {F::Waffle, "bottom2", 1}}, {}},
  {20, "heart", 5, {{F::Waffle, "center5", 2}, {F::Mine, "sides1", 1}}, {{kItem, 20, 4}}},
  // 21-25: boards fed from the side (25)
  {21, "pillars", 4, {{F::Cage, "checkerlow"}}, {{kItem, 20, 3}}},
  {22, "plus", 4, {{F::Lego, "center3"}, {F::Collectible, "4", 2}}, {}},
  {23, "vase", 4, {{F::Crate, "center5ring"}, {F::Waffle, "lowcenter", 1}}, {}},
  {24, "funnel", 4, {{F::Mine, "shelf", 2}}, {{kBomb, 2}}},
  {25, "sidefeed", 5, {{F::Waffle, "bottom3", 1}, {F::Cage, "shelf2"}}, {{kItem, 15, 2}}},
  // 26-30
  {26, "castle", 4, {{F::Collectible, "048", 3}}, {{kItem, 20, 1}}},
  {27, "face", 4, {{F::Waffle, "bottom2", 2}}, {{kLine, 4}}},
  {28, "tunnels", 4, {{F::Crate, "row5"}, {F::Lego, "shelf"}}, {}},
  {29, "corner", 4, {{F::Mine, "lowcenter", 1}, {F::Cage, "top2"}}, {}},
  {30, "full", 5, {{F::Waffle, "checker", 1}, {F::Cage, "center3"}, {F::Collectible, "17", 2}}, {}},
  // 31-35: toy mines of many layers (31)
  {31, "diamond", 4, {{F::Mine, "center3", 4}}, {{kItem, 15, 2}}},
  {32, "islands", 4, {{F::Waffle, "lowband", 2}}, {{kItem, 20, 3}}},
  {33, "bowl", 4, {{F::Lego, "middle3cols"}, {F::Crate, "top2"}}, {}},
  {34, "stairs", 4, {{F::Mine, "bottom1", 2}}, {{kLine, 4}}},
  {35, "ring", 5, {{F::Mine, "sparse", 2}, {F::Waffle, "edge", 1}}, {{kBomb, 2}}},
  // 36-40
  {36, "arrow", 4, {{F::Collectible, "4", 2}}, {{kItem, 15, 1}}},
  {37, "wide", 4, {{F::Crate, "checkerlow"}}, {{kItem, 15, 4}}},
  {38, "tall", 4, {{F::Waffle, "middle3cols", 2}, {F::Cage, "col4"}}, {}},
  {39, "hourglass", 4, {{F::Lego, "bottom2"}, {F::Mine, "center3", 2}}, {}},
  {40, "castle", 5, {{F::Waffle, "midband", 1}, {F::Cage, "shelf"}, {F::Mine, "sparse", 3}}, {}},
  // 41-45
  {41, "plus", 4, {{F::Rainbow, "center3"}}, {{kRainbow, 3}, {kCross, 1}}},
  {42, "pillars", 4, {{F::Collectible, "1357", 3}, {F::Crate, "midband"}}, {}},
  {43, "octagon", 4, {{F::Waffle, "center5", 3}}, {{kItem, 15, 2}}},
  {44, "comb", 4, {{F::Mine, "row5", 2}, {F::Lego, "shelf2"}}, {}},
  {45, "heart", 5, {{F::Waffle, "center5", 2}, {F::Cage, "diagonals"}}, {{kItem, 15, 5}}},
  // 46-50
  {46, "bridge", 4, {{F::Lego, "rows45"}}, {{kLine, 5}}},
  {47, "vase", 4, {{F::Collectible, "246", 3}, {F::Cage, "midband"}}, {}},
  {48, "funnel", 4, {{F::Crate, "top3"}, {F::Waffle, "bottom3", 1}}, {}},
  {49, "face", 4, {{F::Mine, "shelf2", 2}}, {{kBomb, 2}}},
  {50, "full", 5, {{F::Waffle, "center5", 3}, {F::Cage, "center3"}, {F::Lego, "shelf"}}, {}},
  // 51-55
  {51, "tunnels", 4, {{F::Collectible, "246", 3}}, {{kItem, 15, 3}}},
  {52, "sidefeed", 4, {{F::Crate, "bottom2"}, {F::Mine, "shelf2", 2}}, {}},
  {53, "islands", 4, {{F::Waffle, "checker", 2}}, {{kCross, 2}}},
  {54, "diamond", 4, {{F::Lego, "xbig"}, {F::Cage, "center3"}}, {}},
  {55, "hourglass", 5, {{F::Collectible, "345", 3}, {F::Lego, "shelf"}, {F::Waffle, "top2", 1}}, {}},
  // 56-60
  {56, "stairs", 4, {{F::Waffle, "bottom3", 2}}, {{kItem, 20, 2}}},
  {57, "corner", 4, {{F::Mine, "bottom2", 3}}, {{kLine, 3}}},
  {58, "wide", 4, {{F::Cage, "checker"}, {F::Crate, "edge"}}, {}},
  {59, "bowl", 4, {{F::Rainbow, "center3"}, {F::Waffle, "middle3rows", 2}}, {{kRainbow, 2}}},
  {60, "ring", 5, {{F::Mine, "sides1", 2}, {F::Waffle, "center5ring", 2}}, {{kItem, 20, 5}}},
  // 61-65: all six colours (61)
  {61, "full", 6, {}, {{kItem, 20, 6}, {kItem, 20, 3}}},
  {62, "plus", 5, {{F::Lego, "shelf2"}}, {{kItem, 20, 1}}},
  {63, "octagon", 5, {{F::Collectible, "27", 2}, {F::Waffle, "center3", 1}}, {}},
  {64, "castle", 5, {{F::Crate, "midband"}}, {{kBomb, 2}}},
  {65, "heart", 5, {{F::Waffle, "center5", 1}, {F::Cage, "center3"}, {F::Mine, "sides2", 1}}, {}},
  // 66-70
  {66, "vase", 5, {{F::Waffle, "lowcenter", 2}}, {{kItem, 20, 2}}},
  {67, "pillars", 5, {{F::Lego, "shelf"}, {F::Crate, "shelf2"}}, {}},
  {68, "tall", 5, {{F::Collectible, "1357", 3}}, {{kLine, 3}}},
  {69, "comb", 5, {{F::Mine, "shelf2", 2}}, {{kItem, 20, 4}}},
  {70, "hourglass", 5, {{F::Waffle, "center5", 2}, {F::Cage, "middle3rows"}, {F::Lego, "bottom1"}}, {}},
  // 71-75
  {71, "bridge", 5, {{F::Rainbow, "center3"}}, {{kRainbow, 3}, {kItem, 20, 3}}},
  {72, "funnel", 5, {{F::Cage, "top3"}}, {{kItem, 20, 1}}},
  {73, "face", 5, {{F::Crate, "bottom2"}, {F::Collectible, "4", 2}}, {}},
  {74, "islands", 5, {{F::Mine, "lowband", 2}}, {{kBomb, 2}}},
  {75, "diamond", 5, {{F::Waffle, "center3", 3}, {F::Lego, "sides1"}, {F::Collectible, "246", 3}}, {}},
  // 76-80: collectibles that leave through cells inside the board (76)
  {76, "bowl", 5, {{F::Collectible, "@", 3}}, {{kItem, 15, 2}}},
  {77, "wide", 5, {{F::Waffle, "middle3rows", 2}}, {{kLine, 4}}},
  {78, "sidefeed", 5, {{F::Lego, "shelf"}, {F::Cage, "top3"}}, {}},
  {79, "tunnels", 5, {{F::Collectible, "@", 3}, {F::Crate, "edge"}}, {}},
  {80, "full", 5, {{F::Mine, "center5ring", 2}, {F::Waffle, "center3", 3}, {F::Cage, "center3"}}, {}},
  // 81-85
  {81, "stairs", 5, {{F::Waffle, "bottom2", 2}}, {{kItem, 20, 3}}},
  {82, "corner", 5, {{F::Lego, "shelf"}, {F::Collectible, "048", 3}}, {}},
  {83, "octagon", 5, {{F::Cage, "checker"}}, {{kCross, 2}}},
  {84, "plus", 5, {{F::Mine, "center3", 5}}, {{kItem, 15, 4}}},
  {85, "ring", 5, {{F::Waffle, "edge", 1}, {F::Lego, "shelf"}, {F::Collectible, "@", 2}}, {}},
  // 86-90
  {86, "castle", 5, {{F::Crate, "checkerlow"}}, {{kItem, 25, 1}}},
  {87, "heart", 5, {{F::Collectible, "1357", 2}, {F::Waffle, "center3", 2}}, {}},
  {88, "vase", 5, {{F::Mine, "sides1", 2}}, {{kLine, 4}}},
  {89, "pillars", 5, {{F::Rainbow, "sparse"}, {F::Cage, "midband"}, {F::Waffle, "lowband", 2}}, {}},
  {90, "full", 5, {{F::Waffle, "center5", 3}, {F::Cage, "center5ring"}, {F::Mine, "sparse", 3}}, {}},
  // 91-95
  {91, "bridge", 5, {{F::Lego, "shelf"}, {F::Waffle, "top3", 1}}, {}},
  {92, "funnel", 5, {{F::Collectible, "@", 3}}, {{kItem, 20, 2}}},
  {93, "comb", 5, {{F::Waffle, "checker", 1}}, {{kBomb, 2}}},
  {94, "face", 5, {{F::Mine, "shelf", 3}, {F::Crate, "top2"}}, {}},
  {95, "hourglass", 5, {{F::Waffle, "middle3rows", 2}, {F::Cage, "center3"}, {F::Collectible, "4", 2}}, {}},
  // 96-100: the last climb
  {96, "islands", 5, {{F::Lego, "shelf"}}, {{kItem, 20, 3}}},
  {97, "tall", 5, {{F::Waffle, "middle3cols", 2}, {F::Mine, "bottom1", 3}}, {}},
  {98, "stairs", 5, {{F::Cage, "checkerlow"}, {F::Collectible, "@", 3}}, {}},
  {99, "diamond", 5, {{F::Mine, "center3", 3}, {F::Lego, "sides1"}}, {{kCross, 1}}},
  {100, "full", 6, {{F::Waffle, "center5", 2}, {F::Cage, "center3"}, {F::Lego, "shelf"}, {F::Collectible, "2468", 3}}, {}},
};
// clang-format on

// Colour order rotates from level to level so no colour is always the level's first.
std::vector<int> coloursOf(int level, int count) {
  // The level picks the starting point in this ring of six. Level 13 with four colours starts at
  // index 1 and gets 5, 2, 6, 3. A count above 6 would repeat colours.
  static const int order[] = {1, 5, 2, 6, 3, 4};
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(order[(level + k) % 6]);
  return out;
}

// Indexed by colour number; entry 0 is a filler because colours count from 1.
const char* const kColourWords[] = {"", "blue", "green", "orange", "purple", "red", "yellow"};

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Returns nothing when the level has no plan or its outline is unknown. Nothing here is random, so
// the same tables give the same design each time.
std::optional<LevelDesign> designLevel(int level) {
  const Plan* plan = nullptr;
  for (const Plan& s : kPlans)
    if (s.level == level) plan = &s;
  if (!plan) return std::nullopt;
  auto shape = kShapes.find(plan->shape);
  if (shape == kShapes.end()) return std::nullopt;

  LevelDesign d;
  d.tiles = shape->second;
  // The first row sets the width of all grids, so an outline needs at least one row, and rows of
  // equal length.
  const int rows = static_cast<int>(d.tiles.size()), cols = static_cast<int>(d.tiles[0].size());
  // '?' stands for a plain piece, the only item that a blocker or a toy may replace; '-' in the
  // other two grids means no waffle or no cage.
  d.items.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '?'));
  d.waffle.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '-'));
  d.lock.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '-'));
  // Only '.' is a cell that can hold something; any other character of the outline counts as
  // closed.
  auto cell = [&](int i, int j) { return d.tiles[static_cast<size_t>(i)][static_cast<size_t>(j)] == '.'; };
  const std::vector<int> colours = coloursOf(level, plan->colours);
  d.breakerColour = colours[0];

  // colour doubles as the toy number in collectible targets. 0 means the target has no third
  // number.
  struct Slot {
    int type, amount, colour;
  };
  // Each push to targets is paired with one to words, in the same order. Keep it so, or the label
  // will no longer describe the targets.
  std::vector<Slot> targets;
  std::vector<std::string> words;
  // These count what lands on the board, not what the pattern could cover: closed or occupied
  // cells add nothing.
  int waffleLayers = 0, cages = 0, crates = 0, mineLayers = 0, legos = 0, rainbows = 0;
  // Each blocker's target asks for all of it.
  for (const Feature& f : plan->features) {
    // Toys wait for the loop further down, because they may only start on cells the blockers left
    // plain.
    if (f.kind == F::Collectible) continue;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        if (!cell(i, j) || !inPattern(f.where, i, j, rows, cols)) continue;
        char& item = d.items[static_cast<size_t>(i)][static_cast<size_t>(j)];
        switch (f.kind) {
          case F::Waffle:
            // Waffles can share a cell with an item or a cage. On level 16, nine open centre cells
            // with 3 layers each make 27 waffle layers, and the same cells then take 9 cages. A
            // second waffle on a cell is ignored, so its layers are not counted twice.
            if (d.waffle[i][j] == '-') {
              d.waffle[i][j] = static_cast<char>('0' + f.n);
              waffleLayers += f.n;
            }
            break;
          case F::Cage:
            // A cage goes over a plain piece only: blockers under cages would hold nothing.
            if (item == '?' && d.lock[i][j] == '-') {
              d.lock[i][j] = 'c';
              ++cages;
            }
            break;
          case F::Crate:
            // Needs a cell that is both plain and uncaged. On level 58 the cages take the cells
            // with even i + j first, which leaves the crates only the edge cells where i + j is
            // odd.
            if (item == '?' && d.lock[i][j] == '-') {
              item = 'x';
              ++crates;
            }
            break;
          case F::Mine:
            if (item == '?' && d.lock[i][j] == '-') {
              item = static_cast<char>('0' + f.n);
              mineLayers += f.n;
            }
            break;
          case F::Lego:
            if (item == '?' && d.lock[i][j] == '-') {
              item = f.piece ? f.piece : 'L';
              ++legos;
            }
            break;
          case F::Rainbow:
            // The parity test thins the pattern like a checkerboard: around a centre at (4, 4),
            // "center3" gives at most five rainbows instead of nine.
            if (item == '?' && d.lock[i][j] == '-' && (i + j) % 2 == 0) {
              item = '*';
              ++rainbows;
            }
            break;
          // Neither rainbows nor breakers get a target from being placed; a plan that wants them
          // fired lists a goal for it, as level 18 does.
          case F::Breaker:
            if (item == '?') item = ((i + j) % 3 == 0) ? 'v' : ((i + j) % 3 == 1) ? 'c' : 'h';
            break;
          default:
            break;
        }
      }
  }
  (void)rainbows;
  // The order from here on (blockers, toys, goals, rockets) sets the order of the label and
  // decides which targets survive the cut to four.
  if (waffleLayers) {
    targets.push_back({4, waffleLayers, 0});
    words.push_back("clear " + plural(waffleLayers, "waffle layer", "waffle layers"));
  }
  if (cages) {
    targets.push_back({9, cages, 0});
    words.push_back("open " + plural(cages, "cage", "cages"));
  }
  if (crates) {
    targets.push_back({3, crates, 0});
    words.push_back("break " + plural(crates, "crate", "crates"));
  }
  if (mineLayers) {
    targets.push_back({12, mineLayers, 0});
    words.push_back("pop " + plural(mineLayers, "mine layer", "mine layers"));
  }
  if (legos) {
    targets.push_back({13, legos, 0});
    words.push_back("open " + plural(legos, "lego box", "lego boxes"));
  }
  // Collectibles start in the top row above their exits and must be brought down.
  int toyNumber = 1 + (level % 9);
  // The toy number runs from 1 to 9 with the level: level 19 gets 2, which appears in the items
  // grid as 'b'.
  for (const Feature& f : plan->features) {
    if (f.kind != F::Collectible) continue;
    std::vector<int> exitColumns, exitCells;
    // "@" asks for exits at single cells; otherwise each character names one column, so only
    // columns 0 to 9 can be given, and they must exist on the board.
    if (f.where == "@") {
      // Exits inside the board: the cells above the holes or on the shelf of the outline.
      for (int j = 0; j < cols; ++j)
        for (int i = rows - 2; i >= 0; --i)
          if (cell(i, j) && !cell(i + 1, j) && d.tiles[static_cast<size_t>(i + 1)][static_cast<size_t>(j)] == '#') {
            // The scan goes upward from the second-lowest row, so a column offers at most one
            // exit, its lowest open cell standing right on a '#'. Cells are numbered row by row:
            // row 5, column 4 of a nine-wide board is 5 * 9 + 4 = 49.
            exitCells.push_back(i * cols + j);
            break;
          }
      // An outline without such cells gets its exits in the third row from the bottom, at columns
      // 1, 4 and 7 when it is nine wide.
      if (exitCells.empty())
        for (int j = 1; j < cols; j += 3) exitCells.push_back((rows - 3) * cols + j);
      // Columns are needed here as well, since the starting toys and the makers further down are
      // chosen from exitColumns.
      for (int j = 0; j < cols; j += 2) exitColumns.push_back(j);
    } else {
      for (char c : f.where) exitColumns.push_back(c - '0');
    }
    // Keeps the columns that are open in the bottom row. If none is, all open columns of that row
    // take their place, so the list ends up empty only when the whole row is closed.
    std::vector<int> open;
    for (int c : exitColumns)
      if (cell(rows - 1, c)) open.push_back(c);
    if (open.empty())
      for (int c = 0; c < cols; ++c)
        if (cell(rows - 1, c)) open.push_back(c);
    exitColumns = open;
    std::string signs, nodes;
    for (int c : exitColumns) {
      signs += (signs.empty() ? "" : ",") + std::to_string(c);
    }
    for (int k : exitCells) nodes += (nodes.empty() ? "" : ",") + std::to_string(k);
    // The first toys wait in the top row; the rest come in with the refill.
    int placed = 0;
    // Each column gets at most one toy, in its topmost plain cell, and no more than two are
    // placed, the same number as collectible_max. Level 26 asks for three in "048": if columns 0
    // and 4 both take one, column 8 starts without.
    for (int c : exitColumns)
      for (int i = 0; i < rows && placed < std::min(f.n, 2); ++i)
        if (cell(i, c) && d.items[i][c] == '?') {
          d.items[i][c] = static_cast<char>('a' + toyNumber - 1);
          ++placed;
          break;
        }
    // The keys are the same on each turn of the loop, so they describe one collectible feature;
    // the plans above list at most one each.
    d.set("collectible_signs", signs);
    d.set("collectible_node", nodes);
    // New toys enter where the refill enters, above the exits when it can.
    std::string makers;
    for (int c : exitColumns)
      if (cell(0, c)) makers += (makers.empty() ? "" : ",") + std::to_string(c);
    // When no exit column is open at the top, all open columns of the top row serve instead.
    if (makers.empty())
      for (int c = 0; c < cols; ++c)
        if (cell(0, c)) makers += (makers.empty() ? "" : ",") + std::to_string(c);
    d.set("collectible_maker", makers);
    d.set("collectible_max", 2);
    targets.push_back({5, f.n, toyNumber});
    words.push_back("bring down " + plural(f.n, "toy", "toys"));
  }
  for (const Goal& g : plan->goals) {
    if (g.type == kItem) {
      // Turns the plan's position into a colour number. Level 45 asks for its fifth colour, and
      // its order 6, 3, 4, 1, 5 makes that 5, red.
      const int c = colours[static_cast<size_t>(g.colour - 1)];
      targets.push_back({kItem, g.amount, c});
      words.push_back("collect " + std::to_string(g.amount) + " " + kColourWords[c]);
    } else {
      targets.push_back({g.type, g.amount, 0});
      const std::string what = g.type == kLine      ? "line breakers"
                               : g.type == kBomb    ? "bombs"
                               : g.type == kCross   ? "X breakers"
                               : g.type == kRainbow ? "rainbows"
                                                    : "points";
      words.push_back((g.type == kScore ? "score " : "fire ") + std::to_string(g.amount) + " " + what);
    }
  }
  // Rocket toys: level 13 brings them in; later levels may too.
  if (level == 13 || level == 38 || level == 62 || level == 86) {
    // The digit for colour c sits at index 2 * (c - 1), because commas fill the odd places. Level
    // 13 starts with colours 5 and 2, so indexes 8 and 2 are set and the result is 0,1,0,0,1,0.
    std::string flags = "0,0,0,0,0,0";
    flags[static_cast<size_t>(2 * (colours[0] - 1))] = '1';
    flags[static_cast<size_t>(2 * (colours[1] - 1))] = '1';
    d.set("rocket", flags);
    d.set("rocket_weight", "1,1,1,1,1,1");
    std::string makers;
    // Takes the odd columns that are open in the bottom row; with none open, the middle column is
    // used.
    for (int c = 1; c < cols; c += 2)
      if (cell(rows - 1, c)) makers += (makers.empty() ? "" : ",") + std::to_string(c);
    if (makers.empty()) makers = std::to_string(cols / 2);
    d.set("rocket_maker", makers);
    d.set("rocket_max", 2);
    const int n = level == 13 ? 3 : 4;
    targets.push_back({11, n, 0});
    words.push_back("launch " + plural(n, "rocket", "rockets"));
  }
  // There are only four target keys. None of the plans goes beyond that; level 100 is the fullest,
  // with waffles, cages, legos and toys.
  if (targets.size() > 4) targets.resize(4);

  std::string flags, weights;
  // One flag per colour number, always in the order 1 to 6 whatever order the level deals them in:
  // 5, 2, 6, 3 on level 13 become 0,1,1,0,1,1.
  for (int c = 1; c <= 6; ++c) {
    const bool on = std::find(colours.begin(), colours.end(), c) != colours.end();
    flags += std::string(c > 1 ? "," : "") + (on ? "1" : "0");
    weights += std::string(c > 1 ? "," : "") + "1";
  }
  d.set("items", flags);
  d.set("items_weight", weights);
  if (crates) d.set("color_toy", 2);
  // A starting value. The tuner in tools/balance looks this property up by name in the level file
  // and puts in 10 to 50 moves; it does not add missing names, so the key has to be set here.
  d.set("moves", 30);
  for (size_t k = 0; k < 4; ++k) {
    // All four keys are set, and those past the last target stay empty. The colour goal of level
    // 11 reads 2,20,1: type 2, twenty pieces, colour 1.
    std::string v;
    if (k < targets.size()) {
      v = std::to_string(targets[k].type) + "," + std::to_string(targets[k].amount);
      if (targets[k].colour) v += "," + std::to_string(targets[k].colour);
    }
    d.set("target_" + std::to_string(k + 1), v);
  }
  // Placeholder stars; the balancing bot sets them from measured games.
  d.set("score_star_1", 1000);
  d.set("score_star_2", 2000);
  d.set("score_star_3", 3000);
  d.set("doll", 1 + level % 6);
  std::string label;
  for (size_t k = 0; k < words.size() && k < 4; ++k) {
    // words was not cut along with targets, so the limit of four is applied again here. The last
    // phrase shown is joined with "and": three of them read as "A, b and c".
    std::string w = words[k];
    // toupper is undefined for negative values, which a plain char can have, hence the cast to
    // unsigned char first.
    if (k == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    label += (k == 0 ? "" : k + 1 == std::min<size_t>(words.size(), 4) ? " and " : ", ") + w;
  }
  d.set("target_lbl", label);
  return d;
}

}  // namespace leveltool
