// Taps played through the real input on small boards: what a group leaves, what a move costs,
// what the input ignores and how a level ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_test_support.h"
#include "configuration.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {

// Refills bring only purple pieces, so what a tap leaves is easy to tell apart.
const std::map<std::string, nlohmann::json> kPurpleRefill = {{"items", "0,0,0,1,0,0"}};

}  // namespace

// A row of nine keeps the tapped group plain to read, since a piece can only have neighbours to
// its left and right. The tap is played, the board settles, and then the moves, the score, the
// events and the tapped cell are compared with the case.
TEST(Taps, TheGroupSizeDecidesTheMoveTheScoreAndThePieceLeft) {
  struct Case {
    const char* what;
    std::string row;
    int tap;
    // Moves are what remains of the 20 that an untouched board has here, so 19 means the tap was
    // paid for and 20 that it was refused.
    int moves, score;
    std::string left;  // kind in the tapped cell once the board has settled
    // Gives the row's extra letters their piece names; cases whose letters need none leave it
    // empty.
    std::map<char, std::string> names = {};
  };
  // Score is 10 a piece. In "bbbbbrgrg" tapped at 2, five blue pieces give 50, one move goes, and
  // the breaker appears in cell 2 instead of a refill. A pair or four leave nothing behind, so the
  // purple refill lands there. The toy in "bbkbb" counts as the fifth piece, hence 50, yet no
  // breaker is made.
  const Case cases[] = {
      {"a pair", "bbrgrgrgr", 0, 19, 20, "PURPLEBOX"},
      {"four", "bbbbrgrgr", 3, 19, 40, "PURPLEBOX"},
      {"five: a column breaker, never a row one", "bbbbbrgrg", 2, 19, 50, "BlueBox_COLUMN"},
      {"six: a bomb", "bbbbbbrgr", 5, 19, 60, "BlueBox_BOMB"},
      {"seven: an X breaker", "bbbbbbbrg", 0, 19, 70, "BlueBox_Cross"},
      {"nine: an X breaker", "bbbbbbbbb", 4, 19, 90, "BlueBox_Cross"},
      {"a rocket toy tapped in a group of five earns nothing",
       "bbkbbrgrg",
       2,
       19,
       50,
       "PURPLEBOX",
       {{'k', "blue_CollectableToy"}}},
      {"a lone piece", "brgrgrgrg", 0, 20, 0, "BlueBox"},
      {"a breakable box", "xbbrgrgrg", 0, 20, 0, "BREAKABLE"},
      {"a toy mine", "mbbrgrgrg", 0, 20, 0, "MINE_1_LAYER"},
      {"a lego box", "Lbbrgrgrg", 0, 20, 0, "ROCK_CANDY_1", {{'L', "blue_lego_box"}}},
      {"collectible 5", "5bbrgrgrg", 0, 20, 0, "COLLECTIBLE_5", {{'5', "collectible_5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case, so that score, moves and pieces start afresh.
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(
        *engine, LevelSpec{.tiles = {"........."}, .items = {c.row}, .names = c.names, .properties = kPurpleRefill});
    // The log has to be listening before the tap, or the move and the first score steps would be
    // missed.
    board_test::EventLog log(g);
    board_test::tapCell(*engine, g, 0, c.tap);
    // The piece left and the refills exist only after settling; nothing below would hold on a
    // board still moving.
    ASSERT_TRUE(board_test::settle(*engine, g));
    EXPECT_EQ(g.moveLeft, c.moves);
    // A refused tap must report no move at all, so the expected list is empty when the count is
    // still 20.
    const std::vector<std::string> spent =
        c.moves < 20 ? std::vector<std::string>{"moveSpent " + std::to_string(c.moves)} : std::vector<std::string>{};
    EXPECT_EQ(log.only("moveSpent"), spent) << "the move is reported once";
    EXPECT_EQ(g.score, c.score);
    const auto scores = log.only("scoreChanged");
    if (c.score > 0) {
      // Stops here on an empty list, because back() on an empty vector is undefined.
      ASSERT_FALSE(scores.empty());
      EXPECT_EQ(scores.back(), "scoreChanged " + std::to_string(c.score)) << "and every step of the score";
    } else {
      EXPECT_TRUE(scores.empty());
    }
    EXPECT_EQ(board_test::kindAt(g, 0, c.tap), c.left);
    for (int j = 0; j < 9; ++j) EXPECT_NE(board_test::pieceAt(g, 0, j), nullptr) << "cell " << j << " was refilled";
  }
}

// The cage lies over the first blue piece and the tap goes to its uncaged neighbour, so the cage
// is hit as part of the group and not by the touch itself.
TEST(Taps, ACagedPieceInATappedGroupLosesItsCageAndStays) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine, LevelSpec{.tiles = {"....."}, .items = {"bbrgr"}, .lock = {"c----"}, .properties = kPurpleRefill});
  // The pointer is kept to show later that the very same piece stayed, which a comparison of kinds
  // could not tell from a new blue one.
  Item* caged = board_test::pieceAt(g, 0, 0);
  board_test::tapCell(*engine, g, 0, 1);
  // Both checks come before settling: the cage goes at the tap, while the destroying flag is
  // cleared again later.
  EXPECT_FALSE(g.GetNode(0, 0)->cage) << "one hit breaks the cage";
  EXPECT_TRUE(caged->destroying) << "the hit is spent on the cage";
  ASSERT_TRUE(board_test::settle(*engine, g));
  EXPECT_EQ(board_test::pieceAt(g, 0, 0), caged);
  EXPECT_FALSE(caged->destroying) << "destroyable again after the destroy time";
  // The uncaged piece did go, so its cell holds a refill: one piece destroyed, 10 points, though
  // the group had two.
  EXPECT_EQ(board_test::kindAt(g, 0, 1), "PURPLEBOX");
  EXPECT_EQ(g.moveLeft, 19);
  EXPECT_EQ(g.score, 10) << "only the piece that went counts";
  EXPECT_EQ(g.TargetLeft(1), 9);
}

TEST(Taps, ABombEarnedByAGroupScoresForItselfAndWhatItDestroysWithoutAMove) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine, LevelSpec{.tiles = {"........."}, .items = {"bbbbbbrgr"}, .properties = kPurpleRefill});
  board_test::tapCell(*engine, g, 0, 5);
  ASSERT_TRUE(board_test::settle(*engine, g));
  // Without a bomb in the cell the second tap would test something else, so the test ends here if
  // it is missing.
  ASSERT_EQ(board_test::kindAt(g, 0, 5), "BlueBox_BOMB");
  EXPECT_EQ(g.score, 60);
  board_test::tapCell(*engine, g, 0, 5);
  // Read before settling, while the pieces hit are still marked. On a single row the blast shows
  // as the bomb's cell and one on each side.
  EXPECT_EQ((board_test::destroyingCells(g)), (std::vector<std::string>{"0,4", "0,5", "0,6"}));
  ASSERT_TRUE(board_test::settle(*engine, g));
  // The 60 from the group plus 3 times 10.
  EXPECT_EQ(g.score, 90) << "the bomb and the two pieces beside it";
  EXPECT_EQ(g.moveLeft, 19) << "firing a special piece spends no move";
}

TEST(Taps, TheInputIgnoresTouchesItMayNotTake) {
  auto engine = board_test::makeEngine();
  itemGrid& g = board_test::ready(
      *engine, LevelSpec{.tiles = {"......", "..#..."}, .items = {"bbrrgg", "gg-bpp"}, .properties = kPurpleRefill});
  // Probes cell (0,2), part of a pair that an accepted touch would take. Each caller sets up one
  // reason for refusal first and removes it afterwards, so the next probe meets its own reason
  // alone.
  auto untouched = [&](const char* why) {
    SCOPED_TRACE(why);
    // Compared with the count on entry, since the moves differ from probe to probe.
    const int moves = g.moveLeft;
    board_test::tapCell(*engine, g, 0, 2);
    EXPECT_FALSE(board_test::pieceAt(g, 0, 2)->destroying);
    EXPECT_EQ(g.moveLeft, moves);
  };

  board_test::tapCell(*engine, g, 0, 0);
  EXPECT_TRUE(g.lockSwap) << "a tap locks the input until the board has settled";
  // A second touch while the first one resolves waits for the board's next turn.
  untouched("a second touch while the first one resolves");
  // The second tap was kept and not dropped, which is why the probe saw nothing happen although
  // the tap is still to come.
  EXPECT_EQ(g.TapsWaiting(), 1u);
  // Settling also plays the waiting tap, so the count goes from 20 to 19 to 18.
  ASSERT_TRUE(board_test::settle(*engine, g));
  EXPECT_EQ(g.moveLeft, 18) << "both taps played, one after the other";
  EXPECT_TRUE(g.DroppedTaps().empty());
  EXPECT_TRUE(board_test::destroyingCells(g).empty());

  Configuration::instance->touchIsSwallowed = true;
  untouched("a button holds the touch");
  // Must be reset, or the probes that follow would pass because of this flag whatever their own
  // reason does.
  Configuration::instance->touchIsSwallowed = false;

  bool gateOpen = false;
  // The gate reads gateOpen by reference, so setting the variable to true opens it without
  // installing another gate.
  g.SetTouchGate([&gateOpen] { return gateOpen; });
  untouched("a screen's popup holds the touches");
  gateOpen = true;

  // The oven only picks the piece it will swap, so the touch can be seen not to start a tap.
  ASSERT_TRUE(g.ArmBooster(BOOSTER_TYPE::OVEN_BREAKER));
  untouched("a booster is armed");
  EXPECT_EQ(BoardTestAccess::ovenTouchItem(g), board_test::pieceAt(g, 0, 2)) << "the touch went to the booster";
  g.DisarmBooster();
  EXPECT_FALSE(BoardTestAccess::ovenTouchItem(g)) << "disarming drops the half-made swap";
  EXPECT_EQ(g.booster, BOOSTER_TYPE::NONE);

  ASSERT_TRUE(g.PauseForPopup());
  untouched("a popup is opening");
  // TapCell goes round the touch input, so this shows that the pause is checked in the command as
  // well.
  EXPECT_FALSE(g.TapCell(0, 2)) << "the command checks the same";
  ASSERT_TRUE(g.ResumeAfterPopup());

  // Kept so that the count can be put back; the tap at the end needs moves to be accepted.
  const int moves = g.moveLeft;
  BoardTestAccess::moveLeft(g) = 0;
  untouched("no moves left");
  BoardTestAccess::moveLeft(g) = moves;

  board_test::tapCell(*engine, g, 1, 2);  // a hole
  EXPECT_FALSE(g.lockSwap) << "a press on a hole does nothing";

  // The same cell that ignored the touches above now takes one, which shows that their conditions
  // held them back and not the cell.
  board_test::tapCell(*engine, g, 0, 2);
  // Its group is the refill's now, which the two taps before brought down.
  const std::vector<std::string> taken = board_test::destroyingCells(g);
  EXPECT_NE(std::find(taken.begin(), taken.end(), "0,2"), taken.end()) << "and now it is taken";
}

// Each case taps the same blue pair, which destroys two pieces. The middle number of the target is
// the amount, so "2,2,1" is met by that tap and "2,3,1" is one short.
TEST(Taps, TheLastMoveWinsOrLosesAndMovesLeftOverGoToTheAutoplay) {
  struct Case {
    const char* what;
    int moves;
    const char* target;
    GAME_STATE state;
    std::vector<std::string> ends;
    // With 3 moves and the target met, the tap leaves 2, and a single autoplay turns both into
    // breakers, ending at 0.
    int autoplays;
    int movesAfter;
  };
  const Case cases[] = {
      {"the last move meets the target", 1, "2,2,1", GAME_STATE::OPENING_POPUP, {"levelWon"}, 0, 0},
      {"the last move falls short", 1, "2,3,1", GAME_STATE::OPENING_POPUP, {"levelLost"}, 0, 0},
      // The moves left become breakers, then the level is won.
      {"targets met with moves to spare", 3, "2,2,1", GAME_STATE::OPENING_POPUP, {"levelWon"}, 1, 0},
      {"moves and targets left: play on", 3, "2,3,1", GAME_STATE::WAITING_USER_SWAP, {}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    auto props = kPurpleRefill;
    // Written into a copy, so the shared refill settings stay as they are for other tests.
    props["moves"] = c.moves;
    props["target_1"] = c.target;
    itemGrid& g = board_test::ready(*engine, LevelSpec{.tiles = {"......"}, .items = {"bbrgrg"}, .properties = props});
    board_test::EventLog log(g);
    board_test::tapCell(*engine, g, 0, 0);
    // The result is not asserted; the state and events below decide whether the level ended as
    // expected.
    board_test::settle(*engine, g);
    engine->runFor(1);
    EXPECT_EQ(g.state, c.state);
    // Wins and losses are joined in one list, so a level that reported both, or one of them twice,
    // would not match.
    auto ends = log.only("levelWon");
    for (auto& l : log.only("levelLost")) ends.push_back(l);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(g.preWinAutoPlays, c.autoplays);
    EXPECT_EQ(g.moveLeft, c.movesAfter);
  }
}
