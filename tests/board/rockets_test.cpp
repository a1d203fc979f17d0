// Rocket toys appear at the bottom of marked columns while a rocket target is open: at most
// two chances in a row are skipped, never above the level's maximum, one per touch.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {
LevelSpec rocketLevel(const std::string& target1, const std::string& target2, int maxOnBoard) {
  LevelSpec s;
  for (int r = 0; r < 5; ++r) {
    s.tiles.push_back(".....");
    std::string row;
    for (int c = 0; c < 5; ++c) row += (r + c) % 2 ? 'g' : 'r';
    s.items.push_back(row);
  }
  s.properties = {{"target_1", target1},      {"target_2", target2},
                  {"rocket", "1,1,1,1,1,1"},  {"rocket_weight", "1,1,1,1,1,1"},
                  {"rocket_max", maxOnBoard}, {"rocket_maker", "1,3"}};
  return s;
}

int rockets(itemGrid& g) { return BoardTestAccess::GingerbreadOnBoard(g); }

// Asks as the resolution pass does, with a touch of the screen in between each time.
int askUntilMade(itemGrid& g, int tries, int* longestSkip) {
  int skipped = 0;
  for (int k = 0; k < tries; ++k) {
    BoardTestAccess::generatingGingerbread(g) = false;
    if (BoardTestAccess::GenerateGingerbread(g)) return k + 1;
    *longestSkip = std::max(*longestSkip, ++skipped);
  }
  return 0;
}
}  // namespace

TEST(RocketToys, MadeOnlyWhileWantedAndNeverAboveTheMaximum) {
  int ignored = 0;
  {
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(*engine, rocketLevel("11,2", "11,1", 2));
    // Asked as the passes do until two stand on the board (asking again for a column that already
    // holds one changes nothing).
    int longestSkip = 0, skipped = 0;
    for (int k = 0; k < 60 && rockets(g) < 2; ++k) {
      BoardTestAccess::generatingGingerbread(g) = false;
      if (BoardTestAccess::GenerateGingerbread(g)) {
        skipped = 0;
        EXPECT_FALSE(BoardTestAccess::GenerateGingerbread(g)) << "one per touch of the screen";
      } else {
        longestSkip = std::max(longestSkip, ++skipped);
      }
    }
    ASSERT_EQ(rockets(g), 2);
    EXPECT_LE(longestSkip, 2) << "at most two chances in a row are skipped";
    for (auto& n : g.nodes) {
      Item* p = n->item.get();
      if (!p || !p->IsGingerbread()) continue;
      EXPECT_EQ(p->node->i, 4) << "made in the bottom row";
      EXPECT_TRUE(p->node->j == 1 || p->node->j == 3) << "in a marked column";
      EXPECT_EQ(p->color, Item::ColorOf(p->type));
    }
    EXPECT_EQ(askUntilMade(g, 12, &ignored), 0) << "two on the board is the maximum";

    BoardTestAccess::targetLeft(g, 1) = 0;
    BoardTestAccess::targetLeft(g, 2) = 0;
    for (auto& n : g.nodes)
      if (n->item && n->item->IsGingerbread()) BoardTestAccess::ChangeColour(g, n->item.get(), 1);
    EXPECT_EQ(askUntilMade(g, 12, &ignored), 0) << "no rocket target left";
  }

  auto other = board_test::makeEngine();
  itemGrid& plain = board_test::ready(*other, rocketLevel("2,10,1", "", 2));
  EXPECT_EQ(askUntilMade(plain, 12, &ignored), 0) << "a level without a rocket target";
}

TEST(RocketToys, ARocketAboveThatCanFallBlocksANewOneBelowIt) {
  auto engine = board_test::makeEngine();
  LevelSpec s = rocketLevel("11,3", "", 3);
  s.tiles[3][1] = '#';  // holes and pass-through cells are looked past
  s.items[3][1] = '-';
  s.names = {{'K', "blue_CollectableToy"}};
  s.items[2][1] = 'K';
  itemGrid& g = board_test::ready(*engine, s);
  ASSERT_TRUE(board_test::pieceAt(g, 2, 1)->IsGingerbread());
  Item* below = board_test::pieceAt(g, 4, 1);
  const ITEM_TYPE before = below->type;
  BoardTestAccess::ChangeToGingerbread(g, below, ITEM_TYPE::ROCKET_4);
  EXPECT_EQ(below->type, before);
  Item* free = board_test::pieceAt(g, 4, 3);
  BoardTestAccess::ChangeToGingerbread(g, free, ITEM_TYPE::ROCKET_4);
  EXPECT_EQ(free->type, ITEM_TYPE::ROCKET_4);
  EXPECT_EQ(free->color, 4);
}
