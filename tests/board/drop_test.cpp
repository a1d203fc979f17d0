// Closing the gaps: straight falls, feeding from the top, slides around holes and cages, and
// the fall animations.
#include <gtest/gtest.h>

#include <cmath>

#include "board_test_support.h"
#include "configuration.h"

using board_test::LevelSpec;

namespace {
// The layouts that use this hold no purple, so a PURPLEBOX in a column is always a piece that came
// in from the top.
const std::map<std::string, nlohmann::json> kPurpleRefill = {{"items", "0,0,0,1,0,0"}};

// Kinds from the top row down, with "-" for a cell without a piece.
std::vector<std::string> column(const itemGrid& g, int j) {
  std::vector<std::string> out;
  for (int i = 0; i < g.rows(); ++i) out.push_back(board_test::kindAt(g, i, j));
  return out;
}

// Compares x and y only, to a thousandth of a unit. Depth is left out.
bool at(tc::Vec3 a, tc::Vec3 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; }
// Drop paths are kept as rules::Vec3, so they are converted before comparing.
bool at(rules::Vec3 a, tc::Vec3 b) { return at(tc::Vec3{a.x, a.y, a.z}, b); }

// Seconds from now until the piece has landed.
float landing(tc::Engine& e, Item* piece) {
  // Time is counted in whole frames, so the result can be off by about a frame. A piece that never
  // lands ends the loop at about 5 s instead of hanging the test.
  float t = 0;
  while (piece->dropping && t < 5) {
    e.frame(board_test::kFrame);
    t += board_test::kFrame;
  }
  return t;
}
}  // namespace

// Blue falls from row 0 to 3 and red from row 2 to 4, which leaves rows 0 to 2 for three new
// pieces.
TEST(DropAndRefill, PiecesFallStraightAndNewOnesComeInStackedAboveTheColumn) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine,
      LevelSpec{.tiles = {".", ".", ".", ".", "."}, .items = {"b", "-", "r", "-", "-"}, .properties = kPurpleRefill});
  // The pointers are kept from before the drop, to show that the same pieces moved and were not
  // replaced by new ones of their colour.
  Item* blue = board_test::pieceAt(g, 0, 0);
  Item* red = board_test::pieceAt(g, 2, 0);
  // Drop assigns the cells at once and the pieces travel there over later frames. The checks up to
  // the first landing call therefore run without any frame.
  BoardTestAccess::Drop(g);
  EXPECT_EQ(column(g, 0), (std::vector<std::string>{"PURPLEBOX", "PURPLEBOX", "PURPLEBOX", "BlueBox", "REDBOX"}));
  EXPECT_EQ(board_test::pieceAt(g, 3, 0), blue);
  EXPECT_EQ(board_test::pieceAt(g, 4, 0), red);
  EXPECT_EQ(blue->node.get(), g.GetNode(3, 0)) << "a piece knows its new cell at once";
  EXPECT_EQ(blue->gameObject()->transform().parentObject(), g.GetNode(3, 0)->gameObject());
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(at(board_test::pieceAt(g, i, 0)->transform().localPosition(), g.NodeLocalPosition(i - 3, 0)))
        << "new piece " << i << " starts three cells above its own";
  EXPECT_EQ(g.droppingItems(), 5);
  EXPECT_EQ(g.dropTime, 0) << "a drop resets the score multiplier";

  const float perCell = Configuration::instance->dropTime;
  // Red must be timed first. Both falls start together, so blue's total is red's time plus what is
  // left of its own: two cells and then one more. The margin of 1.5 frames absorbs the rounding to
  // whole frames.
  const float redTime = landing(*engine, red);
  EXPECT_NEAR(redTime, 2 * perCell, 1.5f * board_test::kFrame) << "two cells";
  EXPECT_NEAR(redTime + landing(*engine, blue), 3 * perCell, 1.5f * board_test::kFrame) << "three cells";
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.droppingItems() == 0; }, 2));
  for (int i = 0; i < 5; ++i) {
    Item* p = board_test::pieceAt(g, i, 0);
    EXPECT_TRUE(at(p->transform().localPosition(), g.NodeLocalPosition(i, 0))) << "row " << i;
    EXPECT_FALSE(p->dropping);
  }
  BoardTestAccess::Drop(g);
  EXPECT_EQ(g.droppingItems(), 0) << "a piece already in its cell does not animate";
}

TEST(DropAndRefill, PassThroughCellsAreFallenThroughAndNeverHoldAPiece) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine,
      LevelSpec{.tiles = {"|", ".", "|", ".", "."}, .items = {"-", "b", "-", "-", "-"}, .properties = kPurpleRefill});
  Item* blue = board_test::pieceAt(g, 1, 0);
  BoardTestAccess::Drop(g);
  // Rows 0 and 2 are pass-through and stay empty. Blue falls through row 2 to the bottom, and the
  // new pieces take rows 3 and 1.
  EXPECT_EQ(column(g, 0), (std::vector<std::string>{"-", "PURPLEBOX", "-", "PURPLEBOX", "BlueBox"}));
  EXPECT_EQ(board_test::pieceAt(g, 4, 0), blue);
  // The lowest new piece starts one cell above the first cell that is not pass-through; the
  // next keeps its distance to it.
  EXPECT_TRUE(at(board_test::pieceAt(g, 3, 0)->transform().localPosition(), g.NodeLocalPosition(0, 0)));
  // Rows 3 and 1 are two cells apart, so with the lower piece starting at row 0 this one starts at
  // row -2.
  EXPECT_TRUE(at(board_test::pieceAt(g, 1, 0)->transform().localPosition(), g.NodeLocalPosition(-2, 0)));
}

TEST(DropAndRefill, CellsUnderAHoleOrACageAreFedDiagonallyLeftFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> tiles, items, lock;
    int i, j;            // the cell fed by a slide
    int fromi, fromj;    // where its piece stood before the drop
    int slidei, slidej;  // the cell the slide starts from
    // The kinds after the drop, one list per column from the top row down.
    std::vector<std::vector<std::string>> columns;
  };
  // Under the hole, the left column first falls one row, which brings the red piece from (0,0) to
  // (1,0). It then slides to (2,1), although a green piece stands ready at (1,2) on the right. In
  // the second case the caged blue at (1,0) blocks its column and there is no cell to the left, so
  // (2,0) takes the green piece from (1,1).
  const Case cases[] = {
      {"under a hole",
       {"...", ".#.", "..."},
       {"rbg", "r-g", "---"},
       {},
       2,
       1,
       0,
       0,
       1,
       0,
       {{"PURPLEBOX", "PURPLEBOX", "REDBOX"}, {"BlueBox", "-", "REDBOX"}, {"PURPLEBOX", "GreenBox", "GreenBox"}}},
      {"under a caged piece",
       {"..", "..", ".."},
       {"rg", "bg", "-g"},
       {"--", "c-", "--"},
       2,
       0,
       1,
       1,
       1,
       1,
       {{"REDBOX", "BlueBox", "GreenBox"}, {"PURPLEBOX", "GreenBox", "GreenBox"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(
        *engine, LevelSpec{.tiles = c.tiles, .items = c.items, .lock = c.lock, .properties = kPurpleRefill});
    Item* slider = board_test::pieceAt(g, c.fromi, c.fromj);
    BoardTestAccess::Drop(g);
    for (size_t j = 0; j < c.columns.size(); ++j)
      EXPECT_EQ(column(g, static_cast<int>(j)), c.columns[j]) << "column " << j;
    ASSERT_EQ(board_test::pieceAt(g, c.i, c.j), slider);
    // A slide needs at least two points, since it is not one straight fall.
    ASSERT_GE(BoardTestAccess::piece(g, slider).dropPath.size(), 2u);
    EXPECT_TRUE(at(BoardTestAccess::piece(g, slider).dropPath.back(), g.NodeLocalPosition(c.i, c.j)));
    // The path may begin at the slide's cell or above it, because a piece can fall straight before
    // it turns, as the red one does from row 0.
    EXPECT_TRUE(at(BoardTestAccess::piece(g, slider).dropPath.front(), g.NodeLocalPosition(c.slidei, c.slidej)) ||
                BoardTestAccess::piece(g, slider).dropPath.front().y > g.NodeLocalPosition(c.slidei, c.slidej).y)
        << "the path runs down from the source";
    ASSERT_TRUE(board_test::runUntil(
        *engine, [&] { return g.droppingItems() == 0; }, 3));
    EXPECT_TRUE(at(slider->transform().localPosition(), g.NodeLocalPosition(c.i, c.j)));
    EXPECT_TRUE(BoardTestAccess::piece(g, slider).dropPath.empty());
  }
}

// Eight empty cells are filled at once, so a refill without the limit could bring in several
// boxes.
TEST(DropAndRefill, AtMostOneBreakableBoxComesInPerRefill) {
  int calls = 0, withOne = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    auto engine = board_test::makeEngine();
    // The seed is set before the board is built, so each run is repeatable and a failure can be
    // traced to its seed.
    engine->random().setSeed(seed);
    itemGrid& g = board_test::ready(
        *engine, LevelSpec{.tiles = {"........"}, .items = {"--------"}, .properties = {{"target_1", "3,10,0"}}});
    BoardTestAccess::GenerateNewItems(g);
    const int made = board_test::countKind(g, ITEM_TYPE::BREAKABLE);
    EXPECT_LE(made, 1) << "seed " << seed;
    ++calls;
    // The bound of one per refill makes this sum the number of refills that brought a box.
    withOne += made;
  }
  // Without this, the bound above would also hold if no box ever came in.
  EXPECT_GT(withOne, 0) << "a breakable target does bring breakable boxes in";
  EXPECT_LT(withOne, calls + 1);
}
