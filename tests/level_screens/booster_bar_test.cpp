// The in-level booster bar: its buttons go through the board's commands and follow the board's
// reports; the board's sounds reach the sound service through the level screens.
#include "booster_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "booster.h"
#include "level_screens.h"
#include "r_ui_top.h"
#include "screens_fixture.h"
#include "sound_service.h"

namespace {

struct BarScene : LevelScene {
  Booster* bar = nullptr;
  BarScene() {
    buildLevelScreens(e, *grid);
    bar = buildBoosterBar(*e.find(std::string("Canvas/") + kBoosterBarName), *grid);
    step(2.2f);  // past the board's opening: taps are taken
  }
  bool interactable(tc::GameObject* button) {
    for (auto* b : button->getComponentsInChildren<tc::Button>(true))
      if (!b->interactable) return false;
    return true;
  }
};

struct Recorder : SoundService {
  std::vector<std::string> played;
  void play(std::string_view operation) override { played.emplace_back(operation); }
};

}  // namespace

TEST(BoosterBar, ButtonsArmAndDisarmThroughTheBoardAndFollowWhatItSpends) {
  BarScene s;
  ASSERT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP);
  s.bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);  // none owned and no shop in this scene
  EXPECT_EQ(s.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP) << "no shop to open: the board does not wait for one";
  EXPECT_TRUE(s.bar->plus_singleActive->activeSelf()) << "the buy-more badge";

  Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 2);
  s.bar->SetBoost();
  EXPECT_EQ(s.bar->singleAmount->text, "2");
  EXPECT_FALSE(s.bar->plus_singleActive->activeSelf());
  s.bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_EQ(s.grid->booster, BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_TRUE(s.bar->singleActive->activeSelf());
  EXPECT_FALSE(s.interactable(s.bar->rowBooster.get())) << "the other buttons wait";
  s.bar->Click(BOOSTER_TYPE::ROW_BREAKER);
  EXPECT_EQ(s.grid->booster, BOOSTER_TYPE::SINGLE_BREAKER) << "the board refuses another while one is armed";
  s.bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_EQ(s.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_FALSE(s.bar->singleActive->activeSelf());
  EXPECT_TRUE(s.interactable(s.bar->rowBooster.get()));

  // The board spent one (as its tap on a piece does): the bar shows what is left.
  s.bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 1);
  s.grid->DisarmBooster();
  s.grid->events.boosterUsed(BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_EQ(s.bar->singleAmount->text, "1");
  EXPECT_FALSE(s.bar->singleActive->activeSelf());
  EXPECT_TRUE(s.interactable(s.bar->rowBooster.get()));
}

// An armed booster says what to tap, in the target panel, until it is put back or used; the
// targets come back as they were (slots the level does not use stay hidden).
TEST(BoosterBar, AnArmedBoosterSaysWhatToTapInsteadOfTheTargets) {
  BarScene s;
  tc::GameObject* panel = s.e.find("Canvas/UITarget");
  ASSERT_NE(panel, nullptr);
  tc::GameObject* hint = panel->transform().find(kArmedHintName);
  ASSERT_NE(hint, nullptr);
  auto line = [&] { return hint->transform().find("Line")->getComponent<tc::Text>()->text; };
  auto slotsShown = [&] {
    std::string shown;
    for (int n = 1; n <= 4; ++n)
      shown += panel->transform().find("Target" + std::to_string(n))->activeSelf() ? "1" : "0";
    return shown;
  };
  const std::string before = slotsShown();
  EXPECT_FALSE(hint->activeSelf());
  struct Case {
    BOOSTER_TYPE kind;
    const char* says;
  };
  for (const Case& c : {Case{BOOSTER_TYPE::SINGLE_BREAKER, "Tap a piece to break it"},
                        Case{BOOSTER_TYPE::ROW_BREAKER, "Tap a piece to clear its row"},
                        Case{BOOSTER_TYPE::OVEN_BREAKER, "Tap two pieces to swap them"}}) {
    Booster::SetCount(c.kind, 1);
    s.bar->SetBoost();
    s.bar->Click(c.kind);
    ASSERT_EQ(s.grid->booster, c.kind);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(line(), c.says);
    EXPECT_EQ(slotsShown(), "0000");
    s.bar->Click(c.kind);  // put back
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(slotsShown(), before);
  }
  s.bar->Click(BOOSTER_TYPE::SINGLE_BREAKER);
  s.grid->DisarmBooster();
  s.grid->events.boosterUsed(BOOSTER_TYPE::SINGLE_BREAKER);
  EXPECT_FALSE(hint->activeSelf()) << "used: the targets again";
  EXPECT_EQ(slotsShown(), before);
}

TEST(LevelScreens, TheBoardsSoundsGoToTheSoundService) {
  BarScene s;
  auto recorder = std::make_shared<Recorder>();
  useSoundService(s.e, recorder);
  s.grid->events.sound("CookieCrushAudio");
  s.bar->Click(BOOSTER_TYPE::OVEN_BREAKER);
  EXPECT_EQ(recorder->played, (std::vector<std::string>{"CookieCrushAudio", "ButtonClickAudio"}));
}

TEST(LevelScreens, TheTopBarFollowsTheBoardsMovesAndScore) {
  BarScene s;
  R_UITop* top = R_UITop::instance.get();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->movesText->text, "20");
  s.grid->events.moveSpent(19);
  EXPECT_EQ(top->movesText->text, "19");
  s.grid->events.scoreChanged(40);
  s.step(0.6f);  // the count-up
  EXPECT_EQ(top->scoreText->text, "40");
  s.grid->events.movesGranted(5);
  EXPECT_EQ(top->movesText->text, "5");
}
