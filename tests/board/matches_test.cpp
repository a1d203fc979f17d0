// Group finding: which pieces join a group, and the order the fill visits them in.
#include <gtest/gtest.h>

#include <optional>

#include "board_test_support.h"

using board_test::LevelSpec;

namespace {

// Each piece as "i,j" so an order reads at a glance.
std::vector<std::string> cells(const std::vector<Item*>& group) {
  // The order found is kept unsorted, because the tests compare the path of the search as well as
  // its members. Each piece needs a node, since row and column are read from there.
  std::vector<std::string> out;
  for (Item* p : group) out.push_back(std::to_string(p->node->i) + "," + std::to_string(p->node->j));
  return out;
}

using Cells = std::vector<std::string>;

}  // namespace

// GetMatches gives one list per starting piece, so a block of four yields four lists with the same
// members, each in the order seen from its own start.
TEST(GroupFinding, ATwoByTwoBlockIsVisitedDepthFirstInItsFixedOrder) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"...", "...", "..."}, .items = {"gg-", "gg-", "---"}});
  auto all = g.GetMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_EQ(all.size(), 4u);
  // From 0,0 the search goes right to 0,1, finds nothing new sideways and drops to 1,1. That piece
  // was reached from above, so it tries down and up before it turns left to 1,0.
  EXPECT_EQ(cells(all[0]), (Cells{"0,0", "0,1", "1,1", "1,0"})) << "top-left, top-right, bottom-right, bottom-left";
  EXPECT_EQ(cells(all[1]), (Cells{"0,1", "0,0", "1,0", "1,1"}));
  EXPECT_EQ(cells(all[2]), (Cells{"1,0", "1,1", "0,1", "0,0"}));
  EXPECT_EQ(cells(all[3]), (Cells{"1,1", "1,0", "0,0", "0,1"}));
  // COLUMN makes the start look up and down first, so the walk goes down to 1,0 and comes round by
  // 1,1 to 0,1. ROW, on the next line, gives the same order here as NONE.
  EXPECT_EQ(cells(*g.GetNode(0, 0)->FindMatches(FIND_DIRECTION::COLUMN, 2)), (Cells{"0,0", "1,0", "1,1", "0,1"}));
  EXPECT_EQ(cells(*g.GetNode(0, 0)->FindMatches(FIND_DIRECTION::ROW, 2)), (Cells{"0,0", "0,1", "1,1", "1,0"}));

  // From the middle of a plus: left, right, then up, then down.
  itemGrid& plus = board_test::play(*engine, LevelSpec{.tiles = {"...", "...", "..."}, .items = {"-y-", "yyy", "-y-"}});
  EXPECT_EQ(cells(*plus.GetNode(1, 1)->FindMatches(FIND_DIRECTION::NONE, 2)),
            (Cells{"1,1", "1,0", "1,2", "0,1", "2,1"}));
  // The direction only swaps which axis the start tries first: up and down now come before left
  // and right, and the members stay the same.
  EXPECT_EQ(cells(*plus.GetNode(1, 1)->FindMatches(FIND_DIRECTION::COLUMN, 2)),
            (Cells{"1,1", "0,1", "2,1", "1,0", "1,2"}));

  // A winding group: a piece reached sideways looks sideways first, one reached from above looks down first.
  itemGrid& w =
      board_test::play(*engine, LevelSpec{.tiles = {"....", "....", "...."}, .items = {"bbb-", "-b-b", "-bbb"}});
  // 0,1 was reached sideways, so it goes on to 0,2 before turning down to 1,1. From there the walk
  // runs down to 2,1, along the bottom row and up to 1,3.
  EXPECT_EQ(cells(*w.GetNode(0, 0)->FindMatches(FIND_DIRECTION::NONE, 2)),
            (Cells{"0,0", "0,1", "0,2", "1,1", "2,1", "2,2", "2,3", "1,3"}));
  // The same eight pieces from the other end: 0,1 is now reached from below, so the climb ends
  // there and only then are 0,0 and 0,2 taken.
  EXPECT_EQ(cells(*w.GetNode(1, 3)->FindMatches(FIND_DIRECTION::NONE, 2)),
            (Cells{"1,3", "2,3", "2,2", "2,1", "1,1", "0,1", "0,0", "0,2"}));
}

// Three outcomes are told apart: a list of members, an empty list for a piece that could group but
// has too few partners, and no list for a cell whose content cannot group.
TEST(GroupFinding, WhoJoinsAGroup) {
  struct Case {
    // More than a label: a case whose text contains "caged" also gets a lock layer below, so
    // rewording it changes what is tested.
    const char* what;
    std::vector<std::string> tiles, items;
    std::map<char, std::string> names;
    int i, j;
    std::optional<Cells> group;  // nullopt: no list at all
  };
  const Case cases[] = {
      {"an L of three", {"..", ".."}, {"bb", "b-"}, {}, 0, 0, Cells{"0,0", "0,1", "1,0"}},
      {"a piece and a breaker of its colour", {".."}, {"bB"}, {}, 0, 0, Cells{"0,0", "0,1"}},
      {"a breaker of another colour", {".."}, {"bR"}, {}, 0, 0, Cells{}},
      {"split by an empty cell", {"..."}, {"b-b"}, {}, 0, 0, Cells{}},
      {"split by a hole", {".#."}, {"b-b"}, {}, 0, 2, Cells{}},
      {"across a pass-through cell nothing joins", {".|."}, {"b-b"}, {}, 0, 0, Cells{}},
      {"a caged piece still joins", {".."}, {"bb"}, {}, 0, 1, Cells{"0,1", "0,0"}},
      {"a rocket toy joins its colour",
       {"..."},
       {"rkr"},
       {{'k', "red_CollectableToy"}},
       0,
       0,
       Cells{"0,0", "0,1", "0,2"}},
      {"the rainbow piece never groups", {".."}, {"*b"}, {}, 0, 0, std::nullopt},
      {"an empty cell has no group", {".."}, {"-b"}, {}, 0, 0, std::nullopt},
      {"a breakable box never groups", {".."}, {"xx"}, {}, 0, 0, std::nullopt},
      {"lego boxes never group", {".."}, {"ll"}, {{'l', "blue_lego_box"}}, 0, 0, std::nullopt},
      {"collectibles 1 to 9 never group", {".."}, {"11"}, {{'1', "collectible_9"}}, 0, 0, std::nullopt},
      {"collectibles 10 to 20 group with their own number",
       {"...."},
       {"1123"},
       {{'1', "collectible_14"}, {'2', "collectible_14"}, {'3', "collectible_15"}},
       0,
       0,
       Cells{"0,0", "0,1", "0,2"}},
      {"a collectible of another number is apart",
       {"..."},
       {"12b"},
       {{'1', "collectible_14"}, {'2', "collectible_15"}},
       0,
       1,
       Cells{}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    LevelSpec layout{.tiles = c.tiles, .items = c.items, .names = c.names};
    // The lock goes on 0,0 while the search starts at 0,1, so the case shows that a caged
    // neighbour is still reached.
    if (std::string(c.what).find("caged") != std::string::npos) layout.lock = {"c-"};
    itemGrid& g = board_test::play(*engine, layout);
    auto found = g.GetNode(c.i, c.j)->FindMatches(FIND_DIRECTION::NONE, 2);
    // This must stop the case on a mismatch, because the comparison below dereferences the
    // expected group whenever a list was found.
    ASSERT_EQ(found.has_value(), c.group.has_value());
    if (found) {
      EXPECT_EQ(cells(*found), *c.group);
    }
  }
}

// A piece marked as destroying still fills its cell but acts as a gap: five in a row with the
// middle one going leave two pairs, so four lists in place of five.
TEST(GroupFinding, APieceBeingDestroyedSplitsItsGroup) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"....."}, .items = {"ggggg"}});
  EXPECT_EQ(g.GetMatches(FIND_DIRECTION::NONE, 2).size(), 5u);
  // The flag is set directly and no frame runs afterwards, so the piece is still in its node when
  // the groups are searched again.
  BoardTestAccess::piece(g, g.GetNode(0, 2)->item.get()).destroying = true;
  auto all = g.GetMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(cells(all[0]), (Cells{"0,0", "0,1"}));
  EXPECT_EQ(cells(all[1]), (Cells{"0,1", "0,0"}));
  EXPECT_EQ(cells(all[2]), (Cells{"0,3", "0,4"}));
  EXPECT_EQ(cells(all[3]), (Cells{"0,4", "0,3"}));
  // The piece itself still reports a list, just an empty one.
  EXPECT_EQ(g.GetNode(0, 2)->FindMatches(FIND_DIRECTION::NONE, 2), std::vector<Item*>{});
  // A larger minimum drops the pairs.
  EXPECT_TRUE(g.GetMatches(FIND_DIRECTION::NONE, 3).empty());
}

// The red pair gives two lists and the blue three give three, ordered row by row by starting cell.
// Yellow, green and the red at 1,3 stand alone and add none. Callers that want distinct groups
// must drop the repeats themselves.
TEST(GroupFinding, EveryGroupIsListedOncePerMemberInBoardOrder) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::play(*engine, LevelSpec{.tiles = {"....", "...."}, .items = {"rrby", "gbbr"}});
  auto all = g.GetMatches(FIND_DIRECTION::NONE, 2);
  std::vector<Cells> got;
  for (auto& group : all) got.push_back(cells(group));
  EXPECT_EQ(got,
            (std::vector<Cells>{
                {"0,0", "0,1"}, {"0,1", "0,0"}, {"0,2", "1,2", "1,1"}, {"1,1", "1,2", "0,2"}, {"1,2", "1,1", "0,2"}}));
}
