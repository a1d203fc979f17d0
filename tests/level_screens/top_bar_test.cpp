/*
 * Checks the bar above the board: how a score maps to fill and stars, the animated score and
 * progress, and the move counter; a last test covers a swinging toy. TopBarScene wires the bar by
 * hand on a level with star scores 1000, 2000 and 3000. The tests run a first step so the bar
 * takes up the level's numbers, then call its updates and look at it during and after the
 * half-second animations.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "r_ui_top.h"
#include "screens_fixture.h"
#include "toy_animation.h"

namespace {

TEST(TopBarFill, EachBandFillsItsThirdAndNamesItsMarker) {
  struct Case {
    int score;
    float fill;
    int marker;
  };
  // Within a band the fill is linear: 500 gives 0.5 x 0.33 = 0.165. The last band is slightly
  // wider, so 2500 gives 0.66 + 0.5 x 0.34 = 0.83. Scores past the third star stay at 1.
  const Case cases[] = {
      {0, 0.0f, 0},     {500, 0.165f, 0}, {999, 0.32967f, 0}, {1000, 0.33f, 1}, {1500, 0.495f, 1},
      {2000, 0.66f, 2}, {2500, 0.83f, 2}, {3000, 1.0f, 3},    {9000, 1.0f, 3},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves the marker unwritten fails.
    int marker = -1;
    EXPECT_NEAR(R_UITop::FillFor(c.score, 1000, 2000, 3000, &marker), c.fill, 1e-4) << c.score;
    EXPECT_EQ(marker, c.marker) << c.score;
  }
}

struct TopBarScene : LevelScene {
  R_UITop* top = nullptr;
  std::filesystem::path art =
      std::filesystem::temp_directory_path() /
      ("tc_screens_top_art-" + std::to_string(::getpid()));  // one per test process: ctest runs them side by side
  ~TopBarScene() { std::filesystem::remove_all(art); }
  TopBarScene() {
    writePngStub(art / "Prefabs/Play/UI/StarGold.png");
    e.resources().addRoot(art);
    tc::GameObject* bar = e.createObject("UITop", canvas);
    top = bar->addComponent<R_UITop>();
    auto text = [&](const char* n) { return e.createObject(n, bar)->addComponent<tc::Text>(); };
    auto image = [&](const char* n) { return e.createObject(n, bar)->addComponent<tc::Image>(); };
    top->levelText = text("LevelText");
    top->scoreText = text("ScoreText");
    top->movesText = text("MovesText");
    // progess is the image whose fillAmount is drawn; progress, compared with it further down, is
    // a plain number.
    top->progess = image("Progress");
    top->progressStar1 = image("Star1");
    top->progressStar2 = image("Star2");
    top->progressStar3 = image("Star3");
  }
  // A marker without a sprite counts as not gold, which is how the stars start out here.
  bool gold(tc::Ref<tc::Image>& s) { return s->sprite && s->sprite->name == "StarGold"; }
};

TEST(TopBar, StartsFromTheLevelAndAddsTheBoosterMoves) {
  TopBarScene s;
  // Has to be set before the first step, when the bar works out its moves: 20 + 5 = 25.
  s.cfg->beginFiveMoves = true;
  s.step(0.02f);
  EXPECT_EQ(s.top->levelText->text, "Level 12");
  EXPECT_EQ(s.top->scoreText->text, "0");
  EXPECT_EQ(s.top->movesText->text, "25");
  EXPECT_EQ(s.top->star3, 3000);
  EXPECT_FLOAT_EQ(s.top->progess->fillAmount, 0);
}

TEST(TopBar, MarkersTurnGoldHalfASecondAfterTheirBandIsReachedAndSkippedBandsStayGrey) {
  TopBarScene s;
  s.step(0.02f);
  // From below the first star straight past the second: only the second marker.
  s.top->UpdateProgressBar(2100);
  s.step(0.4f);
  EXPECT_FALSE(s.gold(s.top->progressStar2));
  s.step(0.15f);
  EXPECT_TRUE(s.gold(s.top->progressStar2));
  EXPECT_FALSE(s.gold(s.top->progressStar1));
  EXPECT_FALSE(s.top->greeting1);
  EXPECT_NEAR(s.top->progess->fillAmount, s.top->progress, 1e-5);

  s.top->UpdateProgressBar(3000);
  s.step(0.6f);
  EXPECT_TRUE(s.gold(s.top->progressStar3));
  EXPECT_FLOAT_EQ(s.top->progess->fillAmount, 1);
  // Reaching the third star does not make up for the skipped first one.
  EXPECT_FALSE(s.gold(s.top->progressStar1));
}

TEST(TopBar, BarFillsLinearlyOverHalfASecondFromWhereItStands) {
  TopBarScene s;
  s.step(0.02f);
  s.top->UpdateProgressBar(1000);
  s.step(0.25f);
  // Half way through, the fill is half of 0.33. A frame moves it by about 0.011, so the tolerance
  // allows for nearly two frames.
  EXPECT_NEAR(s.top->progess->fillAmount, 0.165f, 0.02f);
  s.step(0.3f);
  EXPECT_NEAR(s.top->progess->fillAmount, 0.33f, 1e-5);
}

TEST(TopBar, OverlappingCountUpsEndOnTheLastScore) {
  TopBarScene s;
  s.step(0.02f);
  s.top->UpdateScoreAmount(100);
  s.step(0.25f);
  const int mid = std::stoi(s.top->scoreText->text);
  EXPECT_GT(mid, 20);
  EXPECT_LT(mid, 80);
  // Both calls arrive while the count to 100 is still running, so three count-ups overlap; the
  // older ones must not write their own end value over 400.
  s.top->UpdateScoreAmount(250);
  s.top->UpdateScoreAmount(400);
  s.step(0.6f);
  EXPECT_EQ(s.top->scoreText->text, "400");
  EXPECT_EQ(s.top->startScore, 400);
}

TEST(TopBar, MovesNeverGoNegativeAndKeepPlayingShowsFive) {
  TopBarScene s;
  s.level->moves = 2;
  s.step(0.02f);
  s.top->DecreaseMoves(1);
  s.top->DecreaseMoves(0);
  s.top->DecreaseMoves(1);
  EXPECT_EQ(s.top->movesText->text, "0");
  EXPECT_EQ(s.top->moves, 0);
  s.top->Set5Moves();
  EXPECT_EQ(s.top->movesText->text, "5");
  s.top->moves = 17;
  // Set5Moves replaces the count instead of adding to it: 17 becomes 5, not 22.
  s.top->Set5Moves();
  EXPECT_EQ(s.top->movesText->text, "5");
}

TEST(ToyAnimation, SwingsBetweenPlusAndMinusRange) {
  ScreensScene s;
  tc::GameObject* toy = s.e.createObject("Toy", s.canvas);
  auto* a = toy->addComponent<toyAnimation>();
  a->range = 10;
  a->Speed = 1;
  float lowest = 0, highest = 0;
  bool cameBack = false;
  for (int f = 0; f < 60; ++f) {
    s.e.frame(1.0f / 60);
    float z = toy->transform().localEulerZ();
    // Euler angles read from 0 to 360, so a tilt of -10 arrives as 350 and is turned back into a
    // signed angle here.
    float signedZ = z > 180 ? z - 360 : z;
    highest = std::max(highest, signedZ);
    lowest = std::min(lowest, signedZ);
    // Counts as a return only when the toy has first reached the upper limit and then swung below
    // zero.
    if (highest >= 10 && signedZ < 0) cameBack = true;
  }
  EXPECT_NEAR(highest, 10, 1e-3);
  EXPECT_NEAR(lowest, -10, 1e-3);
  EXPECT_TRUE(cameBack);
}

}  // namespace
