// The balancing bot plays the real board: a seed is one game, wherever and however often it is
// played, and the careful player wins the first level.
#include <gtest/gtest.h>

#include <sstream>

#include "board_prefabs.h"
#include "board_scene.h"
#include "game_run.h"
#include "item_grid.h"
#include "measure.h"
#include "play_scene.h"
#include "report.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tune.h"

namespace {
const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
std::vector<std::filesystem::path> roots() { return {TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR}; }
}  // namespace

TEST(Balance, TheSameSeedReplaysTheSameGame) {
  balance::dropProcessSession();  // one session at a time: this test makes its own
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
  balance::Session& s = balance::processSession(roots());
  auto r = balance::playGame(s, kLevels / "no_such_level.json", 1, balance::Model::Casual, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no_such_level"), std::string::npos) << r.error;
}

TEST(Balance, TheCarefulPlayerWinsLaterLevelsWithinAFewSeeds) {
  balance::Session& s = balance::processSession(roots());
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
  balance::dropProcessSession();  // this test brings its own engine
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

// `make balance` writes docs/levels/balance.csv; a clean run gives its figures back. Here the
// careful and the random player's columns of the first two levels, played as the report plays
// them (its seeds from 1), on two workers where the report had more.
TEST(Balance, ACleanRunGivesTheReportsFiguresBack) {
  auto committed =
      tc::readFile(std::filesystem::path(TC_SOURCE_RESOURCE_DIR).parent_path() / "docs" / "levels" / "balance.csv");
  ASSERT_TRUE(committed);
  auto split = [](const std::string& text, char sep) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string part; std::getline(s, part, sep);) out.push_back(part);
    return out;
  };
  const auto rows = split(*committed, '\n');
  ASSERT_GE(rows.size(), 3u);
  const auto header = split(rows[0], ',');
  balance::MeasureOptions o;
  o.levelsDir = kLevels;
  o.seeds = balance::kTuneSeeds;
  o.seedBase = 1;
  o.workers = 2;
  o.resourceRoots = roots();
  o.quiet = true;
  std::vector<balance::Job> jobs;
  for (int level : {1, 2})
    for (balance::Model m : {balance::Model::Careful, balance::Model::Random}) jobs.push_back({level, m, 0});
  balance::ReportInput in;
  in.results = balance::measure(jobs, o);
  in.seeds = o.seeds;
  in.levelsDir = kLevels;
  const auto fresh = split(balance::balanceCsv(in), '\n');
  ASSERT_EQ(fresh.size(), 3u);
  ASSERT_EQ(split(fresh[0], ','), header) << "the table's columns";
  int compared = 0;
  for (size_t row = 1; row <= 2; ++row) {
    const auto want = split(rows[row], ','), got = split(fresh[row], ',');
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < header.size(); ++k) {
      if (k > 1 && header[k].rfind("careful_", 0) != 0 && header[k].rfind("random_", 0) != 0) continue;
      EXPECT_EQ(got[k], want[k]) << "level " << row << ", " << header[k];
      ++compared;
    }
  }
  EXPECT_GT(compared, 40);
}

// A held booster is aimed where it does the most for the targets: the column full of the
// colour asked for takes the column breaker, a lone cell the hammer.
TEST(Balance, TheBoosterGoesWhereItHelpsTheTargetsMost) {
  balance::BoardView v;
  v.rows = v.columns = 5;
  v.colors = {1, 2};
  v.cells.resize(25);
  for (int k = 0; k < 25; ++k) {
    balance::Cell& c = v.cells[static_cast<size_t>(k)];
    c.playable = c.matchable = c.movable = true;
    c.kind = balance::Kind::Plain;
    c.color = k % 5 == 3 ? 1 : 2;
  }
  v.targets[0] = {balance::kItem, 1, 5, 5};
  v.moveLeft = 2;
  auto use = [&](std::initializer_list<balance::BoosterKind> kinds) {
    int held[4] = {};
    for (auto k : kinds) held[static_cast<int>(k)] = 1;
    return balance::chooseBooster(v, held);
  };
  auto column = use({balance::BoosterKind::Hammer, balance::BoosterKind::Column, balance::BoosterKind::Row});
  ASSERT_TRUE(column);
  EXPECT_EQ(column->kind, balance::BoosterKind::Column);
  EXPECT_EQ(column->at.j, 3);
  auto hammer = use({balance::BoosterKind::Hammer});
  ASSERT_TRUE(hammer);
  EXPECT_EQ(hammer->at.j, 3) << "the hammer breaks a piece of the colour asked for";
  auto rainbow = use({balance::BoosterKind::Rainbow});
  ASSERT_TRUE(rainbow);
  EXPECT_EQ(v.at(rainbow->at.i, rainbow->at.j).color, 1);
  v.targets[0] = {balance::kItem, 6, 5, 5};  // a colour the board does not hold: no booster helps
  EXPECT_FALSE(use({balance::BoosterKind::Hammer, balance::BoosterKind::Column, balance::BoosterKind::Rainbow}));
}
