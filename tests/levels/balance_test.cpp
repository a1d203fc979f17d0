// The balancing bot plays the real board: a seed is one game, wherever and however often it is
// played, and the careful player wins the first level.
#include <gtest/gtest.h>

#include "board_prefabs.h"
#include "board_scene.h"
#include "game_run.h"
#include "item_grid.h"
#include "play_scene.h"
#include "tc/engine.h"

namespace {
const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
std::vector<std::filesystem::path> roots() { return {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR}; }
}  // namespace

TEST(Balance, TheSameSeedReplaysTheSameGame) {
  const auto file = kLevels / "1.json";
  balance::GameResult a, b, c, d;
  {
    balance::Session first(roots());
    a = balance::playGame(first, file, 1, balance::Model::Careful, 5);
    // Another game in between, then the same seed again.
    balance::playGame(first, file, 1, balance::Model::Random, 9);
    b = balance::playGame(first, file, 1, balance::Model::Careful, 5);
    d = balance::playGame(first, file, 1, balance::Model::Careful, 6);
  }
  {
    // The board's managers are one per process: one session at a time.
    balance::Session second(roots());
    c = balance::playGame(second, file, 1, balance::Model::Careful, 5);
  }
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(a.end.won);
  EXPECT_GT(a.end.score, 0);
  EXPECT_GE(a.stars, 1);
  ASSERT_FALSE(a.taps.empty());
  for (const auto* other : {&b, &c}) {
    EXPECT_EQ(other->end.score, a.end.score);
    EXPECT_EQ(other->end.won, a.end.won);
    ASSERT_EQ(other->taps.size(), a.taps.size());
    for (size_t k = 0; k < a.taps.size(); ++k) {
      EXPECT_EQ(other->taps[k].i, a.taps[k].i);
      EXPECT_EQ(other->taps[k].j, a.taps[k].j);
    }
  }
  // A different seed deals a different board.
  EXPECT_NE(d.end.score * 1000 + static_cast<int>(d.taps.size()), a.end.score * 1000 + static_cast<int>(a.taps.size()));
}

TEST(Balance, ALevelThatCanNotBeOpenedSaysWhy) {
  balance::Session s(roots());
  auto r = balance::playGame(s, kLevels / "no_such_level.json", 1, balance::Model::Casual, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no_such_level"), std::string::npos) << r.error;
}

TEST(Balance, TheCarefulPlayerWinsLaterLevelsWithinAFewSeeds) {
  balance::Session s(roots());
  for (int level : {25, 40, 61, 76, 100}) {
    bool won = false;
    int stars = 0;
    for (uint64_t seed = 1; seed <= 10 && !won; ++seed) {
      auto r = balance::playGame(s, kLevels / (std::to_string(level) + ".json"), level, balance::Model::Careful, seed);
      ASSERT_TRUE(r.ok) << r.error;
      won = r.end.won;
      stars = r.stars;
    }
    EXPECT_TRUE(won) << "level " << level;
    EXPECT_GE(stars, 1) << "a win earns a star, level " << level;
  }
}

TEST(Balance, ABoardThatShowsNoChangeForAMinuteIsStuckNotPlayedToTheTimeCap) {
  tc::EngineConfig cfg;
  cfg.resourceRoots = roots();
  tc::Engine engine(std::move(cfg));
  registerBoardPrefabs(engine);
  engine.registerScene(kPlaySceneName, buildPlayScene);
  balance::Session s(engine, [&] { engine.frame(1.0f / 60); });
  std::string error;
  ASSERT_TRUE(s.openHere(1, &error)) << error;
  ASSERT_TRUE(s.waitForPlayer());
  EXPECT_FALSE(s.end().stuck);
  // Paused as for a popup that never comes: nothing on the board moves again.
  itemGrid* board = engine.find("Board")->getComponent<itemGrid>();
  ASSERT_TRUE(board->PauseForPopup());
  EXPECT_FALSE(s.waitForPlayer());
  EXPECT_TRUE(s.end().stuck);
  EXPECT_NE(s.end().stuckAt.find("OPENING_POPUP"), std::string::npos) << s.end().stuckAt;
  EXPECT_LT(s.end().gameSeconds, 120) << "a minute unchanged, not the whole time cap";
}
