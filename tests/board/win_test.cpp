// The end of a won level: the bonus phase on a small board, a score target, and what a win
// stores (stars, record, next level, coins).
#include <gtest/gtest.h>

#include <set>

#include "board_test_support.h"
#include "configuration.h"
#include "core_data.h"
#include "stage_loader.h"
#include "tc/engine.h"

using board_test::LevelSpec;

namespace {
// 3 x 4, red and green around one blue pair; 5 moves, target 2 blue pieces.
LevelSpec smallWin() {
  LevelSpec s;
  s.tiles = {"....", "....", "...."};
  s.items = {"bbrg", "rgrg", "grgr"};
  // The first star score equals what the opening pair earns, 2 times 10, and the third is set far
  // above what this small board is expected to reach.
  s.properties = {{"moves", 5},         {"target_1", "2,2,1"}, {"items", "0,1,0,0,1,0"},
                  {"score_star_1", 20}, {"score_star_2", 100}, {"score_star_3", 100000}};
  return s;
}

}  // namespace

// The tap meets the target with 4 of the 5 moves unused, which sends the level into the bonus
// phase before the win. The test watches that phase frame by frame, then checks what was stored
// and in which order it was reported.
TEST(LevelEnd, MovesLeftTurnIntoBreakersThatAllFireBeforeTheWinIsStored) {
  auto engine = board_test::makeEngine();
  CoreData* data = engine->createObject("CoreData")->addComponent<CoreData>();
  // A balance other than zero shows that the bonus is added to the coins and does not replace
  // them.
  data->SavePlayerCoin(7);
  itemGrid& g = board_test::ready(*engine, smallWin());
  board_test::EventLog log(g);
  board_test::tapCell(*engine, g, 0, 0);

  // The check below runs many times over the same pieces; a set counts each one once. The pointers
  // serve as identities and are not followed later, when the pieces may be gone.
  std::set<const Item*> converted;
  bool sawAutoplay = false;
  ASSERT_TRUE(board_test::runUntil(
      *engine,
      [&] {
        // Remembered once seen, because the phase is over by the time the win is reported.
        sawAutoplay = sawAutoplay || g.state == GAME_STATE::PRE_WIN_AUTO_PLAYING;
        // Cells may be empty while pieces fall, hence the null test. Breakers are counted only
        // during the bonus phase.
        for (auto& n : g.nodes)
          if (Item* p = n->item.get(); p && p->next != ITEM_TYPE::NONE && g.state == GAME_STATE::PRE_WIN_AUTO_PLAYING)
            converted.insert(p);
        return g.Won();
      },
      40));
  EXPECT_TRUE(sawAutoplay);
  // 5 moves less the one for the tap.
  EXPECT_EQ(converted.size(), 4u) << "one breaker per move left";
  EXPECT_EQ(g.moveLeft, 0);
  EXPECT_EQ(g.state, GAME_STATE::OPENING_POPUP);
  EXPECT_EQ(BoardTestAccess::GetAllSpecialItems(g), 0u) << "every special piece was fired";
  // 20 for the pair, then 50 a piece in the bonus phase: at least two stars.
  EXPECT_GE(g.score, 100);
  // Two stars means a score of at least 100 and below 100000.
  EXPECT_EQ(g.star, 2);
  EXPECT_EQ(data->GetLevelScore(StageLoader::kTestLevel), g.score);
  EXPECT_EQ(data->GetLevelStar(StageLoader::kTestLevel), 2);
  EXPECT_EQ(data->GetPlayerCoin(), 7 + Configuration::instance->bonus2Star);
  // One move for the tap and one for each breaker made; the win after the bonus phase's notice.
  EXPECT_EQ(log.only("moveSpent"),
            (std::vector<std::string>{"moveSpent 4", "moveSpent 3", "moveSpent 2", "moveSpent 1", "moveSpent 0"}));
  const std::vector<std::string> end = {
      "sound PopupWinAudio", "levelWon",
      "levelResult " + std::to_string(StageLoader::kTestLevel) + " " + std::to_string(g.score)};
  // Guards the end() - 3 below, which would be undefined on a shorter log.
  ASSERT_GE(log.lines.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(log.lines.end() - 3, log.lines.end()), end);
  const auto notices = log.only("notice");
  EXPECT_EQ(notices, (std::vector<std::string>{"noticeShown COMPLETED", "noticeHidden COMPLETED"}));
}

TEST(LevelEnd, AScoreTargetIsMetOnceTheScoreReachesIt) {
  auto engine = board_test::makeEngine();
  LevelSpec s = smallWin();
  // A score target has two numbers, the second being the score to reach. The pair gives 20,
  // leaving 10; a second pair brings at least 40, and the slot must then show 0, not -10.
  s.properties["target_1"] = "1,30";
  itemGrid& g = board_test::ready(*engine, s);
  EXPECT_EQ(g.TargetLeft(1), 30);
  board_test::tapCell(*engine, g, 0, 0);
  // Waiting for the score alone is not enough: the input must be unlocked too, or the next tap
  // would only be queued.
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.score >= 20 && !g.lockSwap; }, 5));
  EXPECT_EQ(g.TargetLeft(1), 10) << "the slot follows the score down";
  EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP);
  // Any other pair makes it: red pair at (0,2)/(1,2).
  board_test::tapCell(*engine, g, 0, 2);
  ASSERT_TRUE(board_test::runUntil(
      *engine, [&] { return g.Won(); }, 40));
  EXPECT_EQ(g.TargetLeft(1), 0) << "never below 0";
}

// Writes a score into the board and calls the saving step directly, so exact limits can be tried
// without playing up to them. One board serves all cases because each sets everything it depends
// on.
TEST(LevelEnd, AWinStoresStarsRecordNextLevelAndCoins) {
  struct Case {
    const char* what;
    int stage, opened, score;
    int star, openedAfter, coinsGained;
  };
  auto engine = board_test::makeEngine();
  CoreData* data = engine->createObject("CoreData")->addComponent<CoreData>();
  itemGrid& g = board_test::ready(*engine, smallWin());  // stars at 20, 100, 100000
  Configuration* cfg = Configuration::instance.get();
  // Star limits are inclusive: 100 gives two stars and 99 gives one. Winning level 5 opens 6 only
  // if 5 was the highest opened; with 9 opened it stays 9.
  const Case cases[] = {
      {"exactly the second star score", 5, 5, 100, 2, 6, cfg->bonus2Star},
      {"one point less", 5, 5, 99, 1, 6, cfg->bonus1Star},
      {"below the first star: recorded with 0 stars, next level opened, no coins", 5, 5, 3, 0, 6, 0},
      {"an older level replayed leaves the opened level", 5, 9, 100000, 3, 9, cfg->bonus3Star},
      {"the last level opens no next one", 100, 100, 100, 2, 100, cfg->bonus2Star},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases use level 5, so its record from the case before must go, or a stored 100 could
    // stand beside the new 99.
    data->levelStatistics.clear();
    data->SaveOpendedLevel(c.opened);
    // Every case starts from 10 coins, so the difference is this win's bonus alone.
    data->SavePlayerCoin(10);
    StageLoader::instance->Stage = c.stage;
    BoardTestAccess::score(g) = c.score;
    BoardTestAccess::SaveLevelInfo(g);
    EXPECT_EQ(g.star, c.star);
    EXPECT_EQ(data->GetLevelStar(c.stage), c.star);
    EXPECT_EQ(data->GetLevelScore(c.stage), c.score);
    EXPECT_EQ(data->GetOpendedLevel(), c.openedAfter);
    EXPECT_EQ(data->GetPlayerCoin(), 10 + c.coinsGained);
  }
}
