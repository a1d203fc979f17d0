// Groups that stand on the board while passes run: groups of exactly 6 and of 10 or more are
// marked to leave a special piece when they go.
#include <gtest/gtest.h>

#include "board_test_support.h"

using board_test::LevelSpec;

namespace {
// In both tests the groups tapped or scanned come from the layouts, and refills cannot add to a
// blue or red group because they arrive purple.
const std::map<std::string, nlohmann::json> kPurpleRefill = {{"items", "0,0,0,1,0,0"}};

// An empty cell yields "-", so a comparison against a kind name fails with readable text and no
// null piece is dereferenced.
std::string nextAt(const itemGrid& g, int i, int j) {
  Item* p = board_test::pieceAt(g, i, j);
  return p ? std::string(enumName(p->next)) : "-";
}

// The cells of the board whose piece carries a mark.
std::vector<std::string> marked(const itemGrid& g) {
  // Entries come out in the order of g.nodes as "i,j KIND", and the tests compare the whole list,
  // so an extra mark fails as surely as a missing one.
  std::vector<std::string> out;
  for (auto& n : g.nodes)
    if (Item* p = n->item.get(); p && p->next != ITEM_TYPE::NONE)
      out.push_back(std::to_string(n->i) + "," + std::to_string(n->j) + " " + std::string(enumName(p->next)));
  return out;
}
}  // namespace

// Tapping a lone piece runs a pass without clearing anything, so the marks can be read with the
// groups still intact.
TEST(StandingGroups, OnePassMarksGroupsOfSixAndOfTenOrMore) {
  struct Case {
    const char* what;
    std::vector<std::string> tiles, items;
    int lonei, lonej;  // a lone piece whose tap runs a pass that clears nothing
    std::vector<std::string> marks;
  };
  // The shape of a group matters as well as its size. In the first case (0,1) belongs to the six,
  // which gives a COLUMN mark on (0,0); in the second (0,1) is a red piece, which gives a ROW
  // mark. Ten in two rows mark (0,2), while ten in one column mark (0,0). The last layout holds
  // five blue, four red, nine green and seven o pieces, and its tap lands on the single y at
  // (2,8).
  const Case cases[] = {
      {"six, the top-left piece's right neighbour in the group: a column breaker",
       {"....", "....", "...."},
       {"bbbr", "bbbg", "rgro"},
       2,
       3,
       {"0,0 BlueBox_COLUMN"}},
      {"six in a column: a row breaker",
       {"..", "..", "..", "..", "..", ".."},
       {"br", "bg", "br", "bg", "br", "bg"},
       0,
       1,
       {"0,0 BlueBox_ROW"}},
      {"ten in two rows: the third piece of the list",
       {".....", ".....", "....."},
       {"ggggg", "ggggg", "rbrbo"},
       2,
       4,
       {"0,2 ITEM_COLORCONE"}},
      {"ten in a column: the top-left piece",
       {"..", "..", "..", "..", "..", "..", "..", "..", "..", ".."},
       {"yr", "yg", "yr", "yg", "yr", "yg", "yr", "yg", "yr", "yb"},
       9,
       1,
       {"0,0 ITEM_COLORCONE"}},
      {"five, seven and nine stay unmarked",
       {".........", ".........", "........."},
       {"bbbbbrrrr", "ggggggggg", "ooooooopy"},
       2,
       8,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    itemGrid& g =
        board_test::ready(*engine, LevelSpec{.tiles = c.tiles, .items = c.items, .properties = kPurpleRefill});
    EXPECT_TRUE(marked(g).empty()) << "nothing is marked before a pass has run";
    // The marks are compared before the board settles, so they must be in place as soon as the tap
    // returns.
    board_test::tapCell(*engine, g, c.lonei, c.lonej);
    EXPECT_EQ(g.moveLeft, 20) << "a lone piece spends no move";
    EXPECT_EQ(marked(g), c.marks);
    ASSERT_TRUE(board_test::settle(*engine, g));
    EXPECT_EQ(g.score, 0) << "standing groups are not cleared";
  }
}

TEST(StandingGroups, AMarkedSixLeavesItsMarkAndTheTapsBomb) {
  // Same six-piece layout as the first case above, so the mark to expect is BlueBox_COLUMN on
  // (0,0).
  const LevelSpec layout{
      .tiles = {"....", "....", "...."}, .items = {"bbbr", "bbbg", "rgro"}, .properties = kPurpleRefill};
  struct Case {
    const char* what;
    int tapi, tapj;
    std::vector<std::string> left;  // cell and kind of the special pieces once the group is gone
  };
  // A tap at (1,2) leaves two special pieces, the marked one and the bomb for a group of six. A
  // tap on (0,0) puts both claims on one cell, and the bomb is the one that stays.
  const Case cases[] = {
      {"tapped at another piece", 1, 2, {"0,0 BlueBox_COLUMN", "1,2 BlueBox_BOMB"}},
      {"tapped at the marked piece", 0, 0, {"0,0 BlueBox_BOMB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(*engine, layout);
    // This lone tap at (2,3) places the mark. The board has to settle before the next tap, since
    // input stays locked until then.
    board_test::tapCell(*engine, g, 2, 3);
    ASSERT_TRUE(board_test::settle(*engine, g));
    ASSERT_EQ(nextAt(g, 0, 0), "BlueBox_COLUMN");
    board_test::tapCell(*engine, g, c.tapi, c.tapj);
    // The board is read once no piece is being destroyed, without asking for a full settle.
    ASSERT_TRUE(board_test::runUntil(*engine, [&] { return g.destroyingItems() == 0; }));
    std::vector<std::string> specials;
    for (auto& n : g.nodes)
      if (Item* p = n->item.get(); p && Item::IsBreaker(p->type))
        specials.push_back(std::to_string(n->i) + "," + std::to_string(n->j) + " " + std::string(enumName(p->type)));
    EXPECT_EQ(specials, c.left);
    // One move out of 20 is gone: the group's tap cost it, the lone tap was free.
    EXPECT_EQ(g.moveLeft, 19);
  }
}
