// What the destruction of a piece does to the blockers around and under it, and what counts
// toward their targets.
#include <gtest/gtest.h>

#include "board_test_support.h"

using board_test::LevelSpec;

namespace {
const std::map<std::string, nlohmann::json> kPurpleRefill = {{"items", "0,0,0,1,0,0"}};
}  // namespace

TEST(Blockers, ATappedPairDamagesTheBlockersBesideIt) {
  struct Case {
    const char* what;
    std::string row;
    std::map<char, std::string> names;
    std::string stays;  // the blocker left in cell 2 once the board has settled; empty: it went
  };
  const Case cases[] = {
      {"a lego box of another colour stays", "bbLg", {{'L', "red_lego_box"}}, "ROCK_CANDY_5"},
      {"a lego box of the pair's colour goes", "bbLg", {{'L', "blue_lego_box"}}, ""},
      {"a breakable box goes", "bbxg", {}, ""},
      {"a mine loses one layer", "bbMg", {{'M', "toymine_2"}}, "MINE_1_LAYER"},
      {"a one-layer mine goes", "bbmg", {}, ""},
      {"a piece of the pair's colour is not a blocker", "bbgb", {}, "GreenBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    // A hole above keeps the cell of a blocker that went from being refilled from the top.
    itemGrid& g = board_test::ready(
        *engine,
        LevelSpec{.tiles = {"..#.", "...."}, .items = {"rg-r", c.row}, .names = c.names, .properties = kPurpleRefill});
    board_test::tapCell(*engine, g, 1, 0);
    ASSERT_TRUE(board_test::settle(*engine, g));
    EXPECT_EQ(g.moveLeft, 19);
    if (!c.stays.empty()) {
      EXPECT_EQ(board_test::kindAt(g, 1, 2), c.stays);
      continue;
    }
    Item* p = board_test::pieceAt(g, 1, 2);
    ASSERT_NE(p, nullptr) << "the cell is fed by a slide";
    EXPECT_TRUE(!p->IsRockCandy() && !p->IsMarshmallow() && !p->IsChocolate()) << enumName(p->type);
  }
}

TEST(Blockers, WaffleLayersAndMineLayersCountOncePerHit) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine, LevelSpec{.tiles = {"...."},
                         .items = {"bb6g"},
                         .waffle = {"3---"},
                         .names = {{'6', "toymine_6"}},
                         .properties = {{"items", "1,0,0,0,0,0"}, {"target_1", "4,3,0"}, {"target_2", "12,6,0"}}});
  // Blue refills keep a blue pair on the waffle: three taps take its three layers.
  const WAFFLE_TYPE layers[] = {WAFFLE_TYPE::WAFFLE_2, WAFFLE_TYPE::WAFFLE_1, WAFFLE_TYPE::NONE};
  for (int k = 0; k < 3; ++k) {
    board_test::tapCell(*engine, g, 0, 0);
    ASSERT_TRUE(board_test::settle(*engine, g));
    Waffle* w = g.GetNode(0, 0)->waffle.get();
    EXPECT_EQ(w ? w->type : WAFFLE_TYPE::NONE, layers[k]) << "tap " << k;
    EXPECT_EQ(g.TargetLeft(1), 2 - k);
  }
  EXPECT_EQ(board_test::kindAt(g, 0, 2), "MINE_3_LAYER") << "the pair beside it took three layers";
  EXPECT_EQ(g.TargetLeft(2), 3);
  for (int layers = 3; layers >= 1; --layers) {
    BoardTestAccess::Destroy(g, board_test::pieceAt(g, 0, 2));
    ASSERT_TRUE(board_test::runUntil(*engine, [&] { return g.destroyingItems() == 0; }));
    EXPECT_EQ(board_test::kindAt(g, 0, 2),
              layers > 1 ? std::string(enumName(static_cast<ITEM_TYPE>(34 + layers - 1))) : "-");
  }
  EXPECT_EQ(g.TargetLeft(2), 0) << "every layer counted once";
}
