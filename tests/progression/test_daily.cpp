/*
 * Drives the daily reward popup on a headless map scene and checks the time formatting its
 * countdown uses. The popup tests build a DailyWorld, run frames until the popup has had time to
 * open by itself, tap through the pointer, then read back texts, settings and player data. Time
 * passes in two ways: running frames lets animations and delays play out, while moving or
 * restarting the wall clock skips hours. Settings and coins outlive a restart because the data
 * folder belongs to the world, not to the engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "daily_world.h"
#include "map_scene.h"
#include "n_daily_login.h"
#include "n_day_login.h"
#include "n_time.h"
#include "n_timer_counter.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "settings_codec.h"
#include "settings_keys.h"

namespace {

// Paths start below the canvas, because DailyWorld::ui puts "Canvas/" in front.
const char* kPanel = "DailyLogin/Panel";
const char* kClaim = "DailyLogin/Panel/Claim";

std::string dayText(const DailyWorld& w, int day) {
  return w.text(std::string(kPanel) + "/Day" + std::to_string(day) + "/DayText");
}
bool popupShown(const DailyWorld& w) { return w.ui(kPanel) != nullptr; }
// Also false when the whole popup is off screen, so a negative check means something only after
// popupShown has held.
bool stamped(const DailyWorld& w, int day) {
  return w.ui(std::string(kPanel) + "/Day" + std::to_string(day) + "/Stamp") != nullptr;
}
// Looked up anew on each call: restartAfter destroys the engine and builds the map again, so a
// kept reference would dangle.
NDailyLogin& daily() { return *NDailyLogin::Instance; }

TEST(NTime, FloatToTimeWritesEveryFormatOfTheTable) {
  struct Case {
    double t;
    const char* format;
    const char* want;
  };
  // Digits are cut, not rounded: 86399.98 stays 23:59:59. The largest unit shown is not wrapped,
  // so 7322.5 as minutes gives 122:02, but a format without minutes drops them and 125.678 gives
  // 05. The double 2.3 lies slightly below 2.3, yet its tenth must still read 3.
  const Case cases[] = {
      {125.678, "00.0", "05:6"},
      {125.678, "#0.0", "5:6"},
      {125.678, "00.00", "05:67"},
      {125.678, "00.000", "05:678"},
      {125.678, "#00.000", "05:678"},
      {125.678, "#0:00", "2:05"},
      {125.678, "#00:00", "02:05"},
      {125.678, "0:00.0", "2:05.6"},
      {125.678, "#0:00.0", "2:05.6"},
      {125.678, "0:00.00", "2:05.67"},
      {125.678, "#0:00.00", "2:05.67"},
      {125.678, "0:00.000", "2:05.678"},
      {125.678, "#0:00.000", "2:05.678"},
      {3725, "#00:00:00", "01:02:05"},
      {86399.98, "#00:00:00", "23:59:59"},
      {360000, "#00:00:00", "100:00:00"},
      {2.3, "#0.0", "2:3"},
      {7322.5, "#00:00", "122:02"},
      // a countdown a frame past zero, and formats outside the table
      {-0.01, "#00:00:00", "00:00:00"},
      {5, "", "error"},
      {5, "mm:ss", "error"},
  };
  for (const Case& c : cases) EXPECT_EQ(NTime::FloatToTime(c.t, c.format), c.want) << c.t << " as " << c.format;
}

TEST(DailyLogin, TheStreakOffersDayOneThenTheNextDayAndStartsAgainAfterAMissedDay) {
  DailyWorld w;
  EXPECT_FALSE(popupShown(w)) << "the map settles first";
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w)) << "a new player is offered day 1 by itself";
  EXPECT_EQ(dayText(w, 1), "Today");
  EXPECT_EQ(dayText(w, 2), "Day 2");
  EXPECT_EQ(dayText(w, 5), "Day 5+");
  EXPECT_EQ(w.text("DailyLogin/Panel/TodayAmount"), " x 20");
  EXPECT_TRUE(w.ui("DailyButton/Badge")) << "the map button shows a reward waiting";

  ASSERT_TRUE(w.press(kClaim));
  EXPECT_EQ(w.data().GetPlayerCoin(), 20) << "the claimed coins are the player's at once";
  EXPECT_EQ(w.settings().getInt(SettingsKeys::dayLogin), 2);
  EXPECT_EQ(daily().timerCounter->timer, "23:59:59");
  EXPECT_EQ(w.text("DailyLogin/Panel/Notice"), "Return in 23:59:59 to claim your reward");
  EXPECT_EQ(w.text("DailyLogin/Panel/Claim/Label"), "Claimed");
  // press answers true because the button is still on screen; the unchanged coin count is what
  // proves the claim was refused.
  ASSERT_TRUE(w.press(kClaim));
  EXPECT_EQ(w.data().GetPlayerCoin(), 20) << "a second press claims nothing";
  w.run(2);
  EXPECT_TRUE(stamped(w, 1));
  EXPECT_EQ(MapScene::Instance->coinText->text, "20") << "the coin shower lands on the map's counter";
  EXPECT_FALSE(w.ui("DailyButton/Badge"));
  // The next day's box is tomorrow's, also when the popup is opened again from the map.
  EXPECT_EQ(dayText(w, 2), "Tomorrow");
  w.press("DailyLogin/Panel/Close");
  w.run(1);
  ASSERT_TRUE(w.press("DailyButton"));
  w.run(1);
  ASSERT_TRUE(popupShown(w));
  EXPECT_TRUE(stamped(w, 1));
  EXPECT_EQ(dayText(w, 1), "Day 1");
  EXPECT_EQ(dayText(w, 2), "Tomorrow");

  // 30 hours lies past the 24-hour wait but within the two days that keep the streak, so day 2 is
  // offered. Its 40 coins bring 20 to 60.
  w.restartAfter(30);
  EXPECT_EQ(w.data().GetPlayerCoin(), 20) << "kept on disk";
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w)) << "the countdown ended while the game was closed";
  EXPECT_TRUE(stamped(w, 1));
  EXPECT_EQ(dayText(w, 1), "Day 1");
  EXPECT_EQ(dayText(w, 2), "Today");
  ASSERT_TRUE(w.press(kClaim));
  EXPECT_EQ(w.data().GetPlayerCoin(), 60);

  w.restartAfter(50);
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w));
  // The second claim had moved the stored day on to 3; it is back at 1 before anything new is
  // claimed.
  EXPECT_EQ(w.settings().getInt(SettingsKeys::dayLogin), 1) << "more than two days after a claim: day 1 again";
  EXPECT_EQ(dayText(w, 1), "Today");
  EXPECT_FALSE(stamped(w, 1));
}

TEST(DailyLogin, FromTheFifthDayOnEveryClaimStaysOnDayFiveAndBoosterDaysGiveBoosters) {
  DailyWorld w;
  w.run(1.5f);
  // Running totals after each claim: days 1 to 3 add 20, 40 and 60, day 4 adds no coins, and day 5
  // adds 150 each time it repeats.
  const int coinsAfter[] = {20, 60, 120, 120, 270, 420, 570};
  for (int claim = 1; claim <= 7; ++claim) {
    SCOPED_TRACE("claim " + std::to_string(claim));
    const int today = std::min(claim, 5);
    ASSERT_TRUE(popupShown(w));
    EXPECT_EQ(dayText(w, today), "Today");
    ASSERT_TRUE(w.press(kClaim));
    EXPECT_EQ(w.data().GetPlayerCoin(), coinsAfter[claim - 1]);
    // The stored day is the next one to offer, capped at 5: claim 4 stores 5, and so does claim 7.
    EXPECT_EQ(w.settings().getInt(SettingsKeys::dayLogin), std::min(claim + 1, 5));
    w.run(1);
    w.press("DailyLogin/Panel/Close");
    w.run(1);
    // The first round splits its day into 1 hour paused and 23 running, so it ends 24 hours on
    // like the other rounds.
    if (claim == 1) {
      // The game is paused for an hour: the countdown catches up when it comes back.
      w.engine->setPaused(true);
      w.moveClock(1);
      w.engine->setPaused(false);
      w.engine->frame(DailyWorld::kFrame);
      EXPECT_EQ(daily().timerCounter->timer.substr(0, 6), "22:59:") << "an hour away is taken off the countdown";
      w.moveClock(23);
    } else {
      // A day goes by with the game running: the countdown follows the wall clock.
      w.moveClock(24);
    }
    // Gives the popup time to open by itself; the next round asserts that it did without touching
    // the map button.
    w.run(1.5f);
  }
  EXPECT_EQ(w.data().GetRainbowBreaker(), 2) << "day 4 gives two rainbow breakers";
}

TEST(DailyLogin, TimesThatAreNotNumbersMeanNoCountdownAndAreWrittenAfreshOnTheNextClaim) {
  // The callback runs before the map scene loads, so the popup meets these values when it first
  // reads its state.
  DailyWorld w([](tc::Engine& e) {
    e.settings().setInt(SettingsKeys::dayLogin, 3);
    e.settings().setString(SettingsKeys::claimTimeOut, "tomorrow");
    e.settings().setString(NDailyLogin::kTimerKey, "12:00");
  });
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w)) << "an unreadable countdown end counts as no countdown";
  EXPECT_EQ(dayText(w, 1), "Today") << "an unreadable deadline counts as passed";
  ASSERT_TRUE(w.press(kClaim));
  // 20 coins is the day 1 reward; had the stored day 3 been honoured, the claim would have paid
  // 60.
  EXPECT_EQ(w.data().GetPlayerCoin(), 20);
  for (const char* key : {SettingsKeys::claimTimeOut, NDailyLogin::kTimerKey})
    EXPECT_TRUE(progression::unpackTime(w.settings().getString(key))) << key << " is a packed time again";
}

TEST(DailyLogin, APopupPutAwayBeforeItWouldOpenByItselfStaysAway) {
  DailyWorld w;
  // Short enough that the popup has not yet opened by itself, so the tap on the map button is what
  // opens it.
  w.run(0.3f);
  ASSERT_TRUE(w.press("DailyButton"));
  w.run(0.5f);
  ASSERT_TRUE(popupShown(w));
  ASSERT_TRUE(w.press("DailyLogin/Panel/Close"));
  // Runs well past the moment of the automatic opening, which would otherwise show the popup
  // again.
  w.run(2);
  EXPECT_FALSE(popupShown(w));
  EXPECT_TRUE(w.ui("DailyButton/Badge")) << "still waiting to be claimed";
}

TEST(DailyLogin, StepsAsideForALevelStartPopupOpenedOverIt) {
  DailyWorld w;
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w));
  // Children of the levels object are indexed by level number, so this is level 1's button.
  MapScene::Instance->levels->transform().child(1)->getComponent<R_UILevel>()->LevelClick();
  w.run(0.6f);
  EXPECT_TRUE(findOpenPopup(*w.engine, R_UI_Level::instanceName));
  EXPECT_FALSE(popupShown(w));
}

TEST(DailyLogin, AClockSetBackNeverBringsTheNextRewardEarly) {
  DailyWorld w;
  w.run(1.5f);
  ASSERT_TRUE(w.press(kClaim));
  // Set back three days: the wait grows by as much, the streak is kept.
  w.restartAfter(-72);
  w.run(1.5f);
  EXPECT_FALSE(popupShown(w));
  EXPECT_FALSE(daily().RewardDue());
  // 24 hours of waiting plus the 72 set back make 96, less the moments already run, hence 95 and
  // some minutes.
  EXPECT_EQ(daily().timerCounter->timer.substr(0, 3), "95:");
  w.restartAfter(72 + 23.9);  // the clock is right again, 23.9 hours after the claim
  w.run(1.5f);
  EXPECT_FALSE(popupShown(w));
  // 23.9 + 0.2 puts the clock 24.1 hours after the claim, just past the wait and far from the
  // two-day limit, so day 2 follows.
  w.restartAfter(0.2);
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w));
  EXPECT_EQ(dayText(w, 2), "Today");
}

TEST(DailyLogin, NeverOpensOverALevelStartPopupAndTheMapButtonShowsTheCountdown) {
  DailyWorld w([](tc::Engine&) { Configuration::instance->autoPopup = 1; });
  w.run(2.5f);
  ASSERT_TRUE(findOpenPopup(*w.engine, R_UI_Level::instanceName)) << "back from a level: its start popup opened";
  EXPECT_FALSE(popupShown(w)) << "the daily reward waits behind it";
  closePopup(*w.engine, R_UI_Level::instanceName);
  // The delay starts over once the start popup is gone: nothing shows after 0.3 seconds, and the
  // reward appears within the next 1.5.
  w.run(0.3f);
  EXPECT_FALSE(popupShown(w));
  w.run(1.5f);
  ASSERT_TRUE(popupShown(w)) << "offered once the map is free";

  ASSERT_TRUE(w.press(kClaim));
  w.run(1.5f);
  ASSERT_TRUE(w.press("DailyLogin/Panel/Close"));
  w.run(0.6f);
  EXPECT_FALSE(popupShown(w));
  ASSERT_TRUE(w.press("DailyButton"));
  w.run(0.5f);
  ASSERT_TRUE(popupShown(w)) << "the map button opens the popup again";
  EXPECT_EQ(w.text("DailyLogin/Panel/Notice").substr(0, 12), "Return in 23");
  EXPECT_FALSE(daily().button->interactable);
  // The tap still lands on a visible button, so this checks that a non-interactable one ignores
  // it.
  ASSERT_TRUE(w.press(kClaim));
  EXPECT_EQ(w.data().GetPlayerCoin(), 20) << "seeing the countdown claims nothing";

  w.engine->input().backPressed = true;
  // One frame is enough to handle the key, so a quit request would show at once; the popup needs
  // the longer run below to leave the screen.
  w.engine->frame(DailyWorld::kFrame);
  EXPECT_FALSE(w.engine->quitRequested()) << "the back key puts the popup away first";
  w.run(0.6f);
  EXPECT_FALSE(popupShown(w));
}

}  // namespace
