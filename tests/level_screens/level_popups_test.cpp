/*
 * Opens the popups of a level in a live scene, moves the engine's clock by hand and checks what
 * they show and what they change in the board, the saved data and the configuration. PopupsScene
 * registers the prefabs, and the lose and opening scenes build on it with level screens that
 * listen to the board. Tests first write stars, score, coins or lives, then open a popup by its
 * path and call its button handlers directly, so a press on a hidden button can be tried too.
 * Board states are forced only after the board's own opening has run its 2.2 seconds.
 */
#include "level_popups.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "coin_shop.h"
#include "level_opening.h"
#include "level_screen_prefabs.h"
#include "level_screens.h"
#include "popup.h"
#include "r_ui_lose_popup.h"
#include "r_ui_settings.h"
#include "r_ui_settings_popup.h"
#include "r_ui_shop_popup_play.h"
#include "r_ui_top.h"
#include "r_ui_win_popup.h"
#include "rewarded_video.h"
#include "screens_fixture.h"

namespace {

namespace P = level_popups;

struct PopupsScene : LevelScene {
  // The stage becomes the level the popups report: 12 unless a test needs another, such as 100 for
  // the last one. Prefabs are registered here because open() asks for them by path.
  explicit PopupsScene(int stage = 12) : LevelScene(stage) {
    registerLevelScreenPrefabs(e);
    step(0.02f);
  }
  tc::GameObject* open(const char* path) { return addPopupOpener(*e.createObject("Opener"), path)->OpenPopup(); }
  // Checks the reference before using it, so an image that is unset counts as not shown. Being
  // active in the hierarchy also requires the parents to be active.
  bool shown(tc::Ref<tc::Image>& img) { return img && img->gameObject()->activeInHierarchy(); }
};

// --- win popup

struct WinTimes {
  // -1 means not seen yet. Real times start at 0, so a star that does not appear keeps a negative
  // value, which the test without stars relies on.
  double star[3] = {-1, -1, -1};
  double buttons = -1;
};

// Runs the scene frame by frame and notes when each star and the buttons are first seen, in
// seconds since the popup opened. It hands the popup back through win. The seconds given must
// reach past the last expected event, or that event stays at -1.
WinTimes watchWin(PopupsScene& s, R_UIWinPopup*& win, double seconds) {
  WinTimes t;
  tc::GameObject* go = s.open(P::kWin);
  win = go->getComponent<R_UIWinPopup>();
  const double t0 = s.e.time().time;
  tc::Ref<tc::Image>* stars[3] = {&win->star1, &win->star2, &win->star3};
  while (s.e.time().time - t0 < seconds) {
    // A frame is about 0.017 seconds, so a time can be noted that much late. The tests' tolerance
    // of 0.04 leaves room for two frames.
    s.e.frame(1.0f / 60);
    const double now = s.e.time().time - t0;
    for (int i = 0; i < 3; ++i)
      if (t.star[i] < 0 && s.shown(*stars[i])) t.star[i] = now;
    // The test for a negative value keeps the first sighting; without it each later frame would
    // overwrite the time.
    if (t.buttons < 0 && win->g_refresh->activeInHierarchy()) t.buttons = now;
  }
  return t;
}

// Stars come half a second apart from 1.0, and the buttons two seconds after the third star. Stars
// and score are set before the popup opens.
TEST(WinPopup, ThreeStarsAppearAtOneOneAndAHalfAndTwoSecondsAndTheButtonsAtFour) {
  PopupsScene s;
  BoardTestAccess::star(*s.grid) = 3;
  BoardTestAccess::score(*s.grid) = 3400;
  R_UIWinPopup* win = nullptr;
  WinTimes t = watchWin(s, win, 4.3);
  EXPECT_NEAR(t.star[0], 1.0, 0.04);
  EXPECT_NEAR(t.star[1], 1.5, 0.04);
  EXPECT_NEAR(t.star[2], 2.0, 0.04);
  EXPECT_NEAR(t.buttons, 4.0, 0.04);
  EXPECT_TRUE(win->buttonText->gameObject()->transform().parentObject()->activeInHierarchy());
  EXPECT_EQ(win->levelText->text, "Level 12");
  EXPECT_EQ(win->scoreText->text, "Score: 3400");
  EXPECT_EQ(win->bonusText->text, std::to_string(s.cfg->bonus3Star));
  EXPECT_EQ(win->buttonText->text, "Next");
}

// With no star to wait for, the buttons come at 3.0 instead of 4.0. Watching for 3.3 seconds also
// covers the moments at which stars would have appeared.
TEST(WinPopup, NoStarsShowsNothingAndTheButtonsAfterThreeSeconds) {
  PopupsScene s;
  BoardTestAccess::star(*s.grid) = 0;
  R_UIWinPopup* win = nullptr;
  WinTimes t = watchWin(s, win, 3.3);
  for (double st : t.star) EXPECT_LT(st, 0);
  EXPECT_NEAR(t.buttons, 3.0, 0.04);
  EXPECT_EQ(win->bonusText->text, "0");
}

TEST(WinPopup, LastLevelSaysCloseAndLivesStayCappedAtTheMaximum) {
  PopupsScene s(100);
  // Starts with full lives because a win gives one back: without the cap the count would end at
  // maxLife + 1.
  s.cfg->lives.life = s.cfg->lives.maxLife;
  BoardTestAccess::star(*s.grid) = 1;
  R_UIWinPopup* win = s.open(P::kWin)->getComponent<R_UIWinPopup>();
  s.step(0.05f);
  EXPECT_EQ(win->buttonText->text, "Close");
  EXPECT_EQ(s.cfg->lives.life, s.cfg->lives.maxLife);
  EXPECT_EQ(win->bonusText->text, std::to_string(s.cfg->bonus1Star));
  // The next start popup the map opens: the next level, or this one again to replay.
  win->MapRefreshPopup();
  EXPECT_EQ(s.cfg->autoPopup, 100);
}

TEST(WinPopup, WinGivesBackTheLifeTakenAtTheStart) {
  PopupsScene s(7);
  s.cfg->lives.life = 2;
  R_UIWinPopup* win = s.open(P::kWin)->getComponent<R_UIWinPopup>();
  s.step(0.05f);
  EXPECT_EQ(s.cfg->lives.life, 3);
  win->MapAutoPopup();
  // Level 7 was won, so the map is told to open 8.
  EXPECT_EQ(s.cfg->autoPopup, 8);
}

// --- lose popup

// Stands in for the ad layer: counts the videos asked for and ends the latest as told.
struct VideoCounter : tc::Component, RewardedVideoSource {
  // Counts requests, not finished videos: a skipped one is included.
  int videos = 0;
  std::function<void()> reward;
  bool ShowRewardedVideoFor(std::function<void()> onFinished) override {
    ++videos;
    reward = std::move(onFinished);
    return true;
  }
  // Empties reward before running it, so a callback that asks for another video does not have its
  // new request wiped. A video must be pending: calling an empty std::function throws.
  void finish() { std::exchange(reward, nullptr)(); }
  void skip() { reward = nullptr; }
};

// A level that has just been lost, with the lose popup already open. The board is forced to no
// moves and a lost state after its opening, and the score of 400 is set before the popup opens.
struct LoseScene : PopupsScene {
  R_UITop* top = nullptr;
  LevelScreens* screens = nullptr;
  R_UILosePopup* lose = nullptr;
  explicit LoseScene(int stage = 12) : PopupsScene(stage) {
    tc::GameObject* bar = e.createObject("UITop", canvas);
    top = bar->addComponent<R_UITop>();
    top->movesText = e.createObject("Moves", bar)->addComponent<tc::Text>();
    screens = e.createObject("Level Popups")->addComponent<LevelScreens>();
    screens->UITop = top;
    screens->Listen(*grid);
    step(2.2f);  // past the board's own opening
    BoardTestAccess::moveLeft(*grid) = 0;
    BoardTestAccess::lose(*grid);
    BoardTestAccess::score(*grid) = 400;  // below the first star score
    lose = open(P::kLose)->getComponent<R_UILosePopup>();
    step(0.5f);
  }
};

TEST(LevelPassed, NextAndSkipNeverPointPastTheLastLevelTheMapFound) {
  struct Case {
    int stage;
    int lastFound;  // 0: the map has not looked yet, the configuration's maxLevel stands
    int next;
    const char* button;
  };
  // From level 9 of 10 the next is 10 and the button says Next; from level 10 of 10 it stays 10
  // and says Close. With 0 found, 99 still leads to 100.
  const Case cases[] = {{7, 0, 8, "Next"}, {99, 0, 100, "Next"}, {9, 10, 10, "Next"}, {10, 10, 10, "Close"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.stage) + " of " + std::to_string(c.lastFound));
    {
      // The inner block ends this scene before the lose scene is built, so two engines do not live
      // side by side.
      PopupsScene s(c.stage);
      s.data->SetLastLevel(c.lastFound);
      R_UIWinPopup* win = s.open(P::kWin)->getComponent<R_UIWinPopup>();
      s.step(0.05f);
      EXPECT_EQ(win->buttonText->text, c.button);
      win->MapAutoPopup();
      EXPECT_EQ(s.cfg->autoPopup, c.next);
    }
    LoseScene s(c.stage);
    s.data->SetLastLevel(c.lastFound);
    s.data->SavePlayerCoin(s.cfg->skipLevelCost);
    s.lose->SkipButtonClick();
    EXPECT_EQ(s.cfg->autoPopup, c.next);
  }
}

TEST(LosePopup, KeepPlayingWithExactlyThePriceLeavesNoCoinsAndFiveMoves) {
  LoseScene s;
  auto* ads = s.e.createObject("NAdADSManager")->addComponent<VideoCounter>();
  // Exactly the price is the edge case: it must be enough, and leave 0.
  s.data->SavePlayerCoin(s.cfg->keepPlayingCost);
  s.top->moves = 0;
  s.lose->KeepButtonClick();
  EXPECT_EQ(ads->videos, 0);  // paid with coins: no video on top
  EXPECT_EQ(s.data->GetPlayerCoin(), 0);
  EXPECT_EQ(s.grid->moveLeft, 5);
  EXPECT_EQ(s.top->movesText->text, "5");
  EXPECT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP);
  // The popup stops counting as open at once, while its object is expected to be gone only after
  // the 0.6 seconds below.
  EXPECT_EQ(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  s.step(0.6f);
  EXPECT_EQ(s.e.find("LosePopup(Clone)"), nullptr);
}

// The other way to the five moves: a video watched to its end, once a level, no coins taken. A
// skipped video gives nothing and leaves the popup as it was.
TEST(LosePopup, AFinishedVideoKeepsPlayingOnceALevelWithoutCoins) {
  LoseScene s;
  auto* ads = s.e.createObject("NAdADSManager")->addComponent<VideoCounter>();
  s.step(0.05f);
  s.data->SavePlayerCoin(500);
  ASSERT_TRUE(s.lose->videoButton);
  // The popup was opened by the scene before the video source existed, so start() is run again to
  // decide anew whether the button shows.
  s.lose->start();  // shown again now that a video source is there
  EXPECT_TRUE(s.lose->videoButton->activeSelf());
  s.lose->VideoMovesButtonClick();
  ads->skip();
  EXPECT_EQ(s.grid->moveLeft, 0);
  EXPECT_NE(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  s.lose->VideoMovesButtonClick();
  ads->finish();
  EXPECT_EQ(ads->videos, 2);
  EXPECT_EQ(s.data->GetPlayerCoin(), 500);
  EXPECT_EQ(s.grid->moveLeft, 5);
  EXPECT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  s.step(0.6f);
  // Lost again in the same level: coins only this time.
  BoardTestAccess::moveLeft(*s.grid) = 0;
  BoardTestAccess::lose(*s.grid);
  auto* again = s.open(P::kLose)->getComponent<R_UILosePopup>();
  s.step(0.5f);
  EXPECT_FALSE(again->videoButton->activeSelf());
  // The handler is called although its button is hidden: it must refuse by itself, so the count
  // stays at 2.
  again->VideoMovesButtonClick();
  EXPECT_EQ(ads->videos, 2);
}

TEST(LosePopup, TooFewCoinsOpensTheShopAndTakesNothing) {
  LoseScene s;
  auto* ads = s.e.createObject("NAdADSManager")->addComponent<VideoCounter>();
  // One coin short of the price. The skip pressed below must fail on the same balance, so this
  // test needs a skip to cost at least as much as keeping on playing.
  s.data->SavePlayerCoin(s.cfg->keepPlayingCost - 1);
  s.lose->KeepButtonClick();
  EXPECT_EQ(ads->videos, 0);  // straight to the shop, no video first
  s.lose->SkipButtonClick();
  EXPECT_EQ(s.data->GetPlayerCoin(), s.cfg->keepPlayingCost - 1);
  EXPECT_EQ(s.grid->moveLeft, 0);
  EXPECT_EQ(s.grid->state, GAME_STATE::OPENING_POPUP);
  EXPECT_NE(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  Popup* shop = findOpenPopup(s.e, kCoinShopName);
  ASSERT_NE(shop, nullptr);
  s.step(0.05f);
  EXPECT_EQ(shop->gameObject()->getComponent<R_UIShopPopupPlay>()->coinAmount->text,
            std::to_string(s.cfg->keepPlayingCost - 1));
  // No result may be recorded for a skip that was not paid.
  EXPECT_TRUE(s.data->levelStatistics.empty());
}

TEST(LosePopup, SkippingSavesTheScoreEvenBelowTheFirstStarAndOpensTheNextLevel) {
  LoseScene s;
  s.data->SaveOpendedLevel(12);
  // The 7 extra coins make a wrong charge or an added star bonus visible: price + 7 - price leaves
  // 7.
  s.data->SavePlayerCoin(s.cfg->skipLevelCost + 7);
  s.lose->SkipButtonClick();
  EXPECT_EQ(s.data->GetPlayerCoin(), 7);  // no star coins for 0 stars
  EXPECT_EQ(s.data->GetLevelScore(12), 400);
  EXPECT_EQ(s.data->GetLevelStar(12), 0);
  EXPECT_EQ(s.data->GetOpendedLevel(), 13);
  EXPECT_EQ(s.cfg->autoPopup, 13);
  EXPECT_NE(s.e.find("Transition"), nullptr);  // on the way to the map
}

TEST(LosePopup, APaidSkipGivesBackTheLifeAsAWinDoesAndAnUnpaidOneDoesNot) {
  struct Case {
    const char* name;
    int coinsShort;  // below the skip's price
    int livesShort;  // below the maximum before the skip
    int livesShortAfter;
  };
  // In the first case lives go from max - 1 back to max. In the second they are at max and must
  // not pass it. In the third one coin is missing, so lives stay at max - 1.
  const Case cases[] = {
      {"paid, one life short", 0, 1, 0},
      {"paid, lives full stay capped", 0, 0, 0},
      {"too few coins: no skip, no life", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoseScene s;
    const int max = s.cfg->lives.maxLife;
    s.data->SavePlayerCoin(s.cfg->skipLevelCost - c.coinsShort);
    s.cfg->lives.life = max - c.livesShort;
    s.lose->SkipButtonClick();
    EXPECT_EQ(s.cfg->lives.life, max - c.livesShortAfter);
  }
}

// A level below the furthest one is already won: skipping it would sell nothing. The button is
// not shown there, and a press that reaches it anyway takes nothing.
TEST(LosePopup, SkipIsOfferedOnlyOnTheFurthestLevel) {
  for (int opened : {12, 30}) {
    LoseScene s;
    s.data->SaveOpendedLevel(opened);
    // Saving the furthest level does not touch the popup already open; start() is run again to set
    // the button from the new value.
    s.lose->start();
    EXPECT_EQ(s.lose->skipButton->activeSelf(), opened == 12) << "opened " << opened;
    if (opened == 12) continue;
    // The full price is at hand, so a refusal here cannot be due to missing coins.
    s.data->SavePlayerCoin(s.cfg->skipLevelCost);
    s.lose->SkipButtonClick();
    EXPECT_EQ(s.data->GetPlayerCoin(), s.cfg->skipLevelCost);
    EXPECT_EQ(s.data->GetLevelStar(12), 0);
    EXPECT_NE(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  }
}

TEST(LosePopup, ShowsCoinsAndPricesAndReplayReopensThisLevel) {
  LoseScene s;
  EXPECT_EQ(s.lose->skipCost->text, std::to_string(s.cfg->skipLevelCost));
  EXPECT_EQ(s.lose->keepCost->text, std::to_string(s.cfg->keepPlayingCost));
  EXPECT_EQ(s.lose->coinText->text, std::to_string(s.data->GetPlayerCoin()));
  s.lose->ReplayButtonClick();
  // Replay names the level just lost, 12, where a skip would name 13.
  EXPECT_EQ(s.cfg->autoPopup, 12);
}

// --- settings

TEST(Settings, OpenPausesTouchesAndCloseGivesThemBack) {
  PopupsScene s;
  auto* settings = s.e.createObject("Settings", s.canvas)->addComponent<R_UISettings>();
  settings->settingsPopup = addPopupOpener(*settings->gameObject(), P::kSettings);
  s.step(2.2f);
  settings->SettingsClick();
  EXPECT_FALSE(R_UISettings::isclick);
  Popup* p = findOpenPopup(s.e, "SettingsPopup(Clone)");
  ASSERT_NE(p, nullptr);
  // Forced by hand so that the return to WAITING_USER_SWAP below can be credited to the close
  // button.
  BoardTestAccess::state(*s.grid) = GAME_STATE::OPENING_POPUP;
  p->gameObject()->getComponent<R_UISettingsPopup>()->CloseButtonClick();
  EXPECT_TRUE(R_UISettings::isclick);
  EXPECT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(s.e.settings().getInt("canvas"), 1);
  EXPECT_EQ(findOpenPopup(s.e, "SettingsPopup(Clone)"), nullptr);
}

// --- opening sequence and notices

struct OpeningScene : PopupsScene {
  int calls = 0;
  tc::Subscription turn;
  OpeningScene() {
    auto* screens = e.createObject("Level Popups")->addComponent<LevelScreens>();
    screens->targetPopup = addPopupOpener(*e.createObject("O1"), P::kTarget);
    screens->plus5MovesPopup = addPopupOpener(*e.createObject("O2"), P::kPlus5Moves);
    screens->Listen(*grid);
    // The turn that follows the opening, seen as the tutorial's.
    grid->SetTutorial(true);
    // The subscription is a member of the derived scene, so it is destroyed before the engine and
    // board in the base.
    turn = grid->events.tutorialTurn.subscribe([this] { ++calls; });
  }
};

// Counted from openAgain: no target popup at 0.45 seconds, open at 0.55, closed by 1.55 with the
// board still held, play by 2.05 together with the five moves notice, which is closed by 3.15.
TEST(Opening, TargetPopupForASecondThenPlayAndTheFiveMovesNotice) {
  OpeningScene s;
  s.step(2.2f);  // let the board's own opening finish
  s.cfg->beginFiveMoves = true;
  // Cleared after the first opening, so that only the turn following the second one is counted.
  s.calls = 0;
  BoardTestAccess::openAgain(*s.grid, true);
  EXPECT_EQ(s.grid->state, GAME_STATE::OPENING_POPUP);
  s.step(0.45f);
  EXPECT_EQ(s.e.find("Target(Clone)"), nullptr);
  s.step(0.1f);
  EXPECT_NE(findOpenPopup(s.e, "Target(Clone)"), nullptr);
  s.step(1.0f);
  EXPECT_EQ(findOpenPopup(s.e, "Target(Clone)"), nullptr);
  EXPECT_EQ(s.grid->state, GAME_STATE::OPENING_POPUP);
  EXPECT_EQ(s.calls, 0);
  s.step(0.5f);
  EXPECT_EQ(s.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(s.calls, 1);
  EXPECT_FALSE(s.cfg->beginFiveMoves);
  EXPECT_NE(findOpenPopup(s.e, "Plus5MovesPopup(Clone)"), nullptr);
  s.step(1.1f);
  EXPECT_EQ(findOpenPopup(s.e, "Plus5MovesPopup(Clone)"), nullptr);
}

TEST(Encouraging, CascadeLengthPicksThePraise) {
  struct Case {
    int drops, threshold, kind;
  };
  // With a threshold of 3, three drops give kind 2, four give 1, and five or more give 0. Fewer
  // drops give -1, no praise, and a threshold of 0 turns praise off altogether.
  const Case cases[] = {{0, 3, -1}, {2, 3, -1}, {3, 3, 2}, {4, 3, 1}, {5, 3, 0}, {9, 3, 0}, {5, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(EncouragingFor(c.drops, c.threshold), c.kind) << c.drops << "/" << c.threshold;
}

TEST(Encouraging, OneShowsAtATimeOnlyWhilePlayGoesOn) {
  PopupsScene s;
  auto* screens = s.e.createObject("Level Popups")->addComponent<LevelScreens>();
  screens->greatPopup = addPopupOpener(*s.e.createObject("G"), P::kGreat);
  screens->amazingPopup = addPopupOpener(*s.e.createObject("A"), P::kAmazing);
  screens->Listen(*s.grid);
  s.step(2.2f);
  // Five drops would earn praise, but not while pieces are being destroyed. The next check is the
  // opposite: the state allows it, but one drop is too few.
  BoardTestAccess::state(*s.grid) = GAME_STATE::DESTROYING_ITEMS;
  EXPECT_FALSE(ShowInspiringPopup(*screens, 5));
  BoardTestAccess::state(*s.grid) = GAME_STATE::WAITING_USER_SWAP;
  EXPECT_FALSE(ShowInspiringPopup(*screens, 1));
  // The board's report of a settled pass is what opens it in play.
  s.grid->events.passSettled(s.cfg->encouragingPopup);
  EXPECT_TRUE(screens->showingInspiringPopup);
  EXPECT_FALSE(ShowInspiringPopup(*screens, 9));
  EXPECT_NE(findOpenPopup(s.e, "GreatPopup(Clone)"), nullptr);
  s.step(1.05f);
  EXPECT_EQ(findOpenPopup(s.e, "GreatPopup(Clone)"), nullptr);
  // The flag outlasts the popup: closed by 1.05 seconds, yet new praise is held back until the
  // flag clears, by 2.05.
  EXPECT_TRUE(screens->showingInspiringPopup);
  s.step(1.0f);
  EXPECT_FALSE(screens->showingInspiringPopup);
  EXPECT_TRUE(ShowInspiringPopup(*screens, 9));
  EXPECT_NE(findOpenPopup(s.e, "AmazingPopup(Clone)"), nullptr);
}

}  // namespace
