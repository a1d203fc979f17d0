// In-level boosters through the board's commands: arming, what each one destroys, what it costs,
// the oven's two-tap swap; and the pre-level boosters placed on a new board.
#include <gtest/gtest.h>

#include <set>

#include "board_test_support.h"
#include "booster_count.h"
#include "configuration.h"
#include "core_data.h"
#include "piece_motion.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {
// Player data kept in memory (the test engine has no data folder).
CoreData* addData(tc::Engine& e) {
  // Reuses the live instance if there is one, so calling this twice in a test does not add a
  // second component.
  CoreData* data = CoreData::instance.get();
  return data ? data : e.createObject("CoreData")->addComponent<CoreData>();
}

// What the bar's button does once the player owns one: a press, then arming.
bool arm(itemGrid& g, BOOSTER_TYPE kind) { return g.PressBooster(kind) && g.ArmBooster(kind); }

// Despite the name this is a checkerboard: red where row + column is even, green where it is odd.
// No two neighbours share a colour, so there is no pair to tap. A 9 x 9 board has 41 red and 40
// green pieces.
LevelSpec stripes(int rows = 9, int cols = 9) {
  LevelSpec s;
  for (int r = 0; r < rows; ++r) {
    s.tiles.emplace_back(static_cast<size_t>(cols), '.');
    std::string row;
    for (int c = 0; c < cols; ++c) row += (r + c) % 2 ? 'g' : 'r';
    s.items.push_back(row);
  }
  return s;
}
}  // namespace

// The holes at (1, 3) and (6, 3) take away one red and one green piece, which leaves 40 red for
// the rainbow case and 7 of 9 pieces in column 3. The sweep of nine cells takes eight waits of
// about 0.1 s, 0.8 s in all, holes included.
TEST(Boosters, EachBoosterDestroysItsShapeSpendsOneAndNoMove) {
  struct Case {
    const char* what;
    BOOSTER_TYPE kind;
    int i, j;
    size_t destroyed;
    float sweepSeconds;  // time until the last piece starts going, 0 for at once
  };
  const Case cases[] = {
      {"single", BOOSTER_TYPE::SINGLE_BREAKER, 4, 4, 1, 0},
      {"column over two holes: one wait per cell", BOOSTER_TYPE::COLUMN_BREAKER, 4, 3, 7, 0.8f},
      {"row", BOOSTER_TYPE::ROW_BREAKER, 2, 0, 9, 0.8f},
      {"rainbow: every red piece", BOOSTER_TYPE::RAINBOW_BREAKER, 0, 0, 40, 3.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    LevelSpec s = stripes();
    // A hole needs both layers changed: the tile is removed and the item cleared with it.
    s.tiles[1][3] = '#';
    s.items[1][3] = '-';
    s.tiles[6][3] = '#';
    s.items[6][3] = '-';
    itemGrid& g = board_test::ready(*engine, s);
    addData(*engine);
    board_test::EventLog log(g);
    // Two are owned, so the count of 1 after the tap shows that exactly one was spent.
    SetBoosterCount(c.kind, 2);
    ASSERT_TRUE(arm(g, c.kind));
    ASSERT_EQ(g.booster, c.kind);
    board_test::tapCell(*engine, g, c.i, c.j);
    EXPECT_EQ(g.booster, BOOSTER_TYPE::NONE) << "spent and disarmed at once";
    EXPECT_EQ(BoosterCount(c.kind), 1);
    const std::string name(enumName(c.kind));
    EXPECT_EQ(log.only("booster"), (std::vector<std::string>{"boosterUsed " + name, "boosterFired " + name}));
    // Every piece that starts going, and when the last one did.
    std::set<const Item*> hit;
    // Time is counted from the end of tapCell, two frames after the press; the tolerance of 0.1 s
    // below covers that. The loop runs half a second past the expected end to catch pieces that go
    // too late.
    float last = 0;
    for (float t = 0; t < c.sweepSeconds + 0.5f; t += board_test::kFrame) {
      // insert reports true only the first time a piece is seen, so last keeps the moment the
      // newest one joined, not the time a piece spends being destroyed.
      for (auto& n : g.nodes)
        if (Item* p = n->item.get(); p && p->destroying && hit.insert(p).second) last = t;
      engine->frame(board_test::kFrame);
    }
    EXPECT_EQ(hit.size(), c.destroyed);
    EXPECT_NEAR(last, c.sweepSeconds, 0.1f);
    ASSERT_TRUE(board_test::settle(*engine, g));
    EXPECT_EQ(g.moveLeft, 20);
    // Ten points for each piece hit, for instance 70 for the column, so nothing else may score
    // while the board refills.
    EXPECT_EQ(g.score, static_cast<int>(c.destroyed) * 10);
  }
}

// The steps share one board and build on each other: the refused taps must leave the booster
// armed, and the rainbow has to be disarmed before another kind can be pressed.
TEST(Boosters, PressesAreCheckedAndRefusedTapsKeepTheBoosterArmed) {
  auto engine = board_test::makeEngine();
  LevelSpec s = stripes(5, 5);
  s.items[0][0] = 'x';
  s.names = {{'5', "collectible_5"}};
  s.items[0][1] = '5';
  // The cage sits on (0, 3), where row + column is odd, so the piece beneath it is green.
  s.lock = {"---c-", "-----", "-----", "-----", "-----"};
  itemGrid& g = board_test::ready(*engine, s);
  addData(*engine);

  EXPECT_FALSE(g.PressBooster(BOOSTER_TYPE::BEGIN_FIVE_MOVES)) << "not a booster of the bar";
  EXPECT_FALSE(g.ArmBooster(BOOSTER_TYPE::NONE));
  SetBoosterCount(BOOSTER_TYPE::RAINBOW_BREAKER, 1);
  ASSERT_TRUE(arm(g, BOOSTER_TYPE::RAINBOW_BREAKER));
  EXPECT_FALSE(g.PressBooster(BOOSTER_TYPE::SINGLE_BREAKER)) << "another button while one is armed: refused";
  EXPECT_TRUE(g.PressBooster(BOOSTER_TYPE::RAINBOW_BREAKER)) << "the armed one's button still works";
  EXPECT_EQ(g.booster, BOOSTER_TYPE::RAINBOW_BREAKER);
  board_test::tapCell(*engine, g, 0, 0);  // the rainbow booster takes plain pieces only
  EXPECT_EQ(g.booster, BOOSTER_TYPE::RAINBOW_BREAKER);
  // A refused tap must not leave the board locked, or the next taps would be lost.
  EXPECT_FALSE(g.lockSwap);
  g.DisarmBooster();  // pressed again: disarmed, nothing spent
  EXPECT_EQ(g.booster, BOOSTER_TYPE::NONE);
  EXPECT_EQ(BoosterCount(BOOSTER_TYPE::RAINBOW_BREAKER), 1);

  SetBoosterCount(BOOSTER_TYPE::SINGLE_BREAKER, 1);
  ASSERT_TRUE(arm(g, BOOSTER_TYPE::SINGLE_BREAKER));
  board_test::tapCell(*engine, g, 0, 1);  // a collectible is passed by
  EXPECT_EQ(g.booster, BOOSTER_TYPE::SINGLE_BREAKER);
  board_test::tapCell(*engine, g, 0, 3);  // a caged piece only loses its cage
  // Checked before settle on purpose, while the effects of the last tap are still running.
  EXPECT_FALSE(g.PressBooster(BOOSTER_TYPE::ROW_BREAKER)) << "no presses while the board settles";
  // Breaking only the cage still costs the booster; the piece itself is checked further down.
  EXPECT_EQ(BoosterCount(BOOSTER_TYPE::SINGLE_BREAKER), 0);
  ASSERT_TRUE(board_test::settle(*engine, g));
  EXPECT_FALSE(g.GetNode(0, 3)->cage);
  EXPECT_EQ(board_test::kindAt(g, 0, 3), "GreenBox");
  EXPECT_EQ(g.moveLeft, 20);
}

TEST(Boosters, TheOvenSwapsTwoChosenPiecesAnywhere) {
  auto engine = board_test::makeEngine();
  LevelSpec s = stripes(5, 5);
  // Blue and yellow occur once each, so the two pieces can be told apart from the rest, and
  // neither forms a pair in its new corner.
  s.items[0][0] = 'b';
  s.items[4][4] = 'y';
  itemGrid& g = board_test::ready(*engine, s);
  addData(*engine);
  SetBoosterCount(BOOSTER_TYPE::OVEN_BREAKER, 1);
  ASSERT_TRUE(arm(g, BOOSTER_TYPE::OVEN_BREAKER));
  EXPECT_EQ(g.dropTime, 0) << "the oven's swap starts a move that scores from nothing";
  Item* blue = board_test::pieceAt(g, 0, 0);
  Item* yellow = board_test::pieceAt(g, 4, 4);

  board_test::tapCell(*engine, g, 0, 0);
  EXPECT_EQ(BoardTestAccess::ovenTouchItem(g), blue);
  EXPECT_TRUE(g.GetNode(0, 0)->ovenActive);
  EXPECT_TRUE(PieceHighlight::Showing(*blue, PieceHighlight::Kind::CHOSEN)) << "the chosen piece itself is marked";
  board_test::tapCell(*engine, g, 0, 0);  // the same piece again: chosen no more
  EXPECT_FALSE(BoardTestAccess::ovenTouchItem(g));
  EXPECT_FALSE(PieceHighlight::Showing(*blue, PieceHighlight::Kind::CHOSEN));
  // Choosing and unchoosing costs nothing; the booster is spent on the swap.
  EXPECT_EQ(BoosterCount(BOOSTER_TYPE::OVEN_BREAKER), 1);
  EXPECT_EQ(g.booster, BOOSTER_TYPE::OVEN_BREAKER);

  // The choice was taken back above, so the first piece has to be tapped again. The two cells are
  // opposite corners, which shows that they need not be neighbours.
  board_test::tapCell(*engine, g, 0, 0);
  board_test::tapCell(*engine, g, 4, 4);
  ASSERT_TRUE(board_test::settle(*engine, g));
  // The same objects must have changed places, not been replaced by new ones. The node link, the
  // parent object and the position on screen are separate records of where a piece is, and all of
  // them have to agree.
  EXPECT_EQ(board_test::pieceAt(g, 0, 0), yellow);
  EXPECT_EQ(board_test::pieceAt(g, 4, 4), blue);
  EXPECT_EQ(blue->node.get(), g.GetNode(4, 4));
  EXPECT_EQ(blue->gameObject()->transform().parentObject(), g.GetNode(4, 4)->gameObject());
  EXPECT_NEAR(blue->transform().position().x, g.transform().transformPoint(g.NodeLocalPosition(4, 4)).x, 1e-3);
  EXPECT_FALSE(g.GetNode(0, 0)->ovenActive);
  EXPECT_FALSE(g.GetNode(4, 4)->ovenActive);
  EXPECT_FALSE(PieceHighlight::Showing(*blue, PieceHighlight::Kind::CHOSEN)) << "swapped, it is chosen no more";
  EXPECT_EQ(BoosterCount(BOOSTER_TYPE::OVEN_BREAKER), 0);
  EXPECT_EQ(g.booster, BOOSTER_TYPE::NONE);
  EXPECT_EQ(g.moveLeft, 20);
  EXPECT_EQ(g.score, 0) << "the swap itself clears nothing";
}

TEST(Boosters, PreLevelBoostersAreSpentWhenTheBoardIsMade) {
  {
    // The block ends this engine before the second one is made, since both work with the same
    // static instances.
    auto engine = board_test::makeEngine();
    CoreData* data = engine->createObject("CoreData")->addComponent<CoreData>();
    data->SaveBeginFiveMoves(2);
    data->SaveBeginRainbow(1);
    data->SaveBeginBombBreaker(3);
    // The choices have to be set before play, because the board reads them while it is being made.
    Configuration::instance->beginFiveMoves = true;
    Configuration::instance->beginRainbow = true;
    Configuration::instance->beginBombBreaker = true;
    // play and not ready: the results are already there after the first frame, before any piece
    // has been tapped.
    itemGrid& g = board_test::play(*engine, stripes(5, 5));
    // The default 20 moves plus the 5 from the booster.
    EXPECT_EQ(g.moveLeft, 25);
    EXPECT_EQ(board_test::countKind(g, ITEM_TYPE::ITEM_COLORCONE), 1);
    // The bomb may be red or green, depending on which piece was turned into it, so the sum is
    // checked.
    EXPECT_EQ(board_test::countKind(g, ITEM_TYPE::REDBOX_BOMB) + board_test::countKind(g, ITEM_TYPE::GreenBox_BOMB), 1);
    EXPECT_EQ(data->GetBeginFiveMoves(), 1);
    EXPECT_EQ(data->GetBeginRainbow(), 0);
    EXPECT_EQ(data->GetBeginBombBreaker(), 2);
    EXPECT_FALSE(Configuration::instance->beginRainbow);
    EXPECT_FALSE(Configuration::instance->beginBombBreaker);
  }
  // A board without a plain piece keeps the booster for another level.
  auto other = board_test::makeEngine();
  CoreData* d2 = other->createObject("CoreData")->addComponent<CoreData>();
  d2->SaveBeginRainbow(1);
  Configuration::instance->beginRainbow = true;
  LevelSpec mines;
  // Six mines fill the board, so there is no piece the rainbow could replace and the stored count
  // stays at 1.
  mines.tiles = {"...", "..."};
  mines.items = {"mmm", "mmm"};
  board_test::play(*other, mines);
  EXPECT_EQ(d2->GetBeginRainbow(), 1);
}
