// A game played in the play scene, taps and boosters as a player gives them, is the game its
// record replays on the board's rules alone: what a score server proves a post by.
#include <gtest/gtest.h>

#include <vector>

#include "board_test_support.h"
#include "configuration.h"
#include "replay.h"
#include "stage_loader.h"
#include "tc/engine.h"

using board_test::LevelSpec;

TEST(GameRecordInTheScene, AGamePlayedOnTheSceneReplaysOnTheRulesAlone) {
  for (bool wins : {true, false}) {
    SCOPED_TRACE(wins ? "a won game" : "a lost game");
    LevelSpec s;
    s.tiles = std::vector<std::string>(7, ".......");
    s.items = std::vector<std::string>(7, "???????");
    s.properties = {{"moves", wins ? 25 : 4}, {"target_1", "2,12,2"}, {"items", "1,1,1,1,0,0"},
                    {"score_star_1", 100},    {"score_star_2", 400},  {"score_star_3", 900}};
    auto engine = board_test::makeEngine();
    itemGrid& g = board_test::ready(*engine, s);
    int turn = 0;
    while (!board_test::levelEnded(g) && turn < 60) {
      ASSERT_TRUE(board_test::settle(*engine, g)) << "turn " << turn;
      if (board_test::levelEnded(g)) break;
      // Now and then long enough for the hint search to draw from the generator.
      if (turn % 3 == 2)
        board_test::runUntil(
            *engine, [] { return false; }, 6);
      std::vector<const rules::Piece*> best;
      for (auto& group : g.rules().Groups())
        if (group.size() > best.size()) best = group;
      ASSERT_FALSE(best.empty());
      const rules::Piece* p = best[best.size() / 2];
      if (turn == 1) {
        ASSERT_TRUE(g.ArmBooster(BOOSTER_TYPE::SINGLE_BREAKER));
      }
      board_test::tapCell(*engine, g, p->cell / g.columns(), p->cell % g.columns());
      ++turn;
    }
    ASSERT_TRUE(board_test::runUntil(
        *engine, [&] { return board_test::levelEnded(g); }, 60));
    EXPECT_EQ(g.Won(), wins);

    const proof::GameRecord record = g.Record();
    EXPECT_EQ(record.levelDigest, StageLoader::instance->fileDigest);
    const StageLevel& level = *StageLoader::instance;
    const proof::ReplayResult r = proof::replay(level, record, {}, Configuration::instance->RulesSettings());
    EXPECT_EQ(r.error, proof::ReplayError::NONE) << r.detail;
    EXPECT_EQ(r.score, g.score);
    EXPECT_EQ(r.won, g.Won());
  }
}
