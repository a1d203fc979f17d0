// The board's commands check before they act, and work in flight that others do (a marker's
// flight) holds the pass through a token.
#include <gtest/gtest.h>

#include <optional>

#include "board_test_support.h"
#include "configuration.h"
#include "core_data.h"
#include "stage_loader.h"

using board_test::LevelSpec;

namespace {
// Only the fourth colour may come in, so each refilled piece is purple.
const std::map<std::string, nlohmann::json> kPurpleRefill = {{"items", "0,0,0,1,0,0"}};

// One move; the pair on the left meets the target of two blue pieces, the red pair does not.
LevelSpec oneMove() {
  // Columns 0 and 1 are blue, 2 and 3 red, and the last two have no partner, so a tap at column 0
  // or 2 is the whole level.
  return LevelSpec{.tiles = {"......"},
                   .items = {"bbrrgp"},
                   .properties = {{"moves", 1}, {"target_1", "2,2,1"}, {"items", "0,0,0,1,0,0"}}};
}
}  // namespace

TEST(Commands, TheWaysOnAfterAPopupDependOnHowTheLevelStands) {
  struct Case {
    const char* what;
    int tapJ;  // -1: no tap, the level is still on
    bool won, lost;
    bool resume, keep, skip;
  };
  // With one move, the tap at column 0 clears the blue pair and wins. The tap at column 2 spends
  // the move on red and leaves the target open, so the level is lost.
  const Case cases[] = {
      {"in play", -1, false, false, true, false, false},
      {"won", 0, true, false, false, false, false},
      {"lost", 2, false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    CoreData* data = engine->createObject("CoreData")->addComponent<CoreData>();
    itemGrid& g = board_test::ready(*engine, oneMove());
    if (c.tapJ >= 0) {
      board_test::tapCell(*engine, g, 0, c.tapJ);
      ASSERT_TRUE(board_test::settle(*engine, g));
    }
    EXPECT_EQ(g.Won(), c.won);
    EXPECT_EQ(g.Lost(), c.lost);
    // Taken before SkipLevel and ResumeAfterPopup, so a refused resume is shown to leave the state
    // alone.
    const GAME_STATE before = g.state;
    EXPECT_EQ(g.SkipLevel(StageLoader::kTestLevel), c.skip);
    // Both sides are true for the won case. The line decides the other two: no score may be stored
    // in play, and skipping a lost level must store one above zero.
    EXPECT_EQ(data->GetLevelScore(StageLoader::kTestLevel) > 0 || c.won, c.skip || c.won)
        << "only a lost level is saved by skipping it";
    EXPECT_EQ(g.ResumeAfterPopup(), c.resume);
    EXPECT_EQ(g.state, c.resume ? GAME_STATE::WAITING_USER_SWAP : before);
    // Listening starts here, so the log holds only what KeepPlaying sends.
    board_test::EventLog log(g);
    EXPECT_EQ(g.KeepPlaying(5), c.keep);
    if (c.keep) {
      EXPECT_EQ(g.moveLeft, 5);
      EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP);
      EXPECT_FALSE(g.Lost());
      EXPECT_EQ(log.only("movesGranted"), std::vector<std::string>{"movesGranted 5"});
      // The first grant ended the loss, so a second one has nothing to rescue and is refused.
      EXPECT_FALSE(g.KeepPlaying(5)) << "once";
    }
  }
}

TEST(Commands, AMarkerInFlightHoldsThePassUntilItLands) {
  auto engine = board_test::makeEngine();
  itemGrid& g =
      board_test::ready(*engine, LevelSpec{.tiles = {"......"}, .items = {"bbrgrg"}, .properties = kPurpleRefill});
  // Slots in the order their markers land, which is later than the moment TargetLeft drops.
  std::vector<int> landed;
  tc::Subscription landing = g.events.targetLanded.subscribe([&](int slot, int) { landed.push_back(slot); });
  board_test::tapCell(*engine, g, 0, 0);
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.flyingItems() == 2; }, 1))
      << "two blue pieces count toward the target";
  EXPECT_TRUE(g.lockSwap) << "the pass waits for the flights";
  EXPECT_EQ(g.TargetLeft(1), 8) << "the slot is counted down at once";
  EXPECT_TRUE(landed.empty());
  // The first marker lands 0.4 x 2.25 s after it takes off, the second 0.4 x 2.5 s.
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.flyingItems() == 0; }, 1.2f));
  // Both markers belong to slot 1. The slower flight takes 1.0 s, so the limit of 1.2 s covers
  // both.
  EXPECT_EQ(landed, (std::vector<int>{1, 1}));
  EXPECT_TRUE(g.lockSwap) << "the pass settles after its last poll";
  ASSERT_TRUE(board_test::settle(*engine, g, 2));
  EXPECT_FALSE(g.lockSwap);
}

TEST(Commands, ATapIsReportedFromItsSoundToItsSettledPass) {
  auto engine = board_test::makeEngine();
  itemGrid& g =
      board_test::ready(*engine, LevelSpec{.tiles = {"......"}, .items = {"bbrgrg"}, .properties = kPurpleRefill});
  // Subscribed after the board is ready, so the opening adds no lines and index 0 belongs to the
  // tap.
  board_test::EventLog log(g);
  // The row ends at column 5. The refused tap must also stay silent, or its line would come before
  // SwapAudio below.
  EXPECT_FALSE(g.TapCell(0, 7)) << "no such cell";
  ASSERT_TRUE(g.TapCell(0, 0));
  engine->frame(board_test::kFrame);  // the piece runs its tap in its own step
  EXPECT_TRUE(g.lockSwap);
  ASSERT_TRUE(board_test::settle(*engine, g));
  // Stops here on a short log, before the indexing below reads past its end.
  ASSERT_GE(log.lines.size(), 6u);
  EXPECT_EQ(log.lines[0], "sound SwapAudio");
  EXPECT_EQ(log.lines[1], "moveSpent 19");
  EXPECT_EQ(log.only("targetCollected"),
            (std::vector<std::string>{"targetCollected 1 Flying Cookie", "targetCollected 1 Flying Cookie"}));
  EXPECT_EQ(log.only("sound CookieCrushAudio").size(), 2u);
  EXPECT_EQ(log.only("scoreChanged").back(), "scoreChanged 20");
  EXPECT_EQ(log.only("passSettled").front(), "passSettled 0");
}
