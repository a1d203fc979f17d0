/*
 * Exercises the lucky wheel through a simulated world: buttons are pressed by path, frames are
 * run, and labels, settings and player data are read back. Two kinds of time are in play: w.run
 * plays out animation, while moveClock and restartAfter shift the clock that the free spin's
 * 24-hour wait is measured on. The setup callback given to DailyWorld writes the saved timers and
 * coins before the map is looked at. Spins whose prize matters are made predictable by seeding the
 * engine's generator just before the press.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "daily_world.h"
#include "date_time.h"
#include "fortune_wheel_manager.h"
#include "map_scene.h"
#include "n_daily_login.h"
#include "popup.h"
#include "r_ui_booster.h"
#include "settings_codec.h"
#include "tc/random.h"

namespace {

// Ends in a slash so that child names can be appended directly to form a path inside the open
// popup.
const std::string kWheel = std::string(FortuneWheelManager::instanceName) + "/";

// The daily reward is not due, so its popup stays away from the wheel's tests.
void dailyClaimedAnHourAgo(tc::Engine& e) {
  // The key holds the end of the wait, not its start: a reward claimed an hour ago has 23 of its
  // 24 hours left, counted here in ticks.
  const int64_t end = progression::nowLocalTicks(e.clock()) + 23 * 3600 * progression::kTicksPerSecond;
  progression::setPackedTime(e.settings(), NDailyLogin::kTimerKey, {end, progression::TimeKind::Local});
}

// Looks the popup up afresh on each call and gives null when no wheel is open, so it also serves
// to check that the wheel has closed.
FortuneWheelManager* wheel(DailyWorld& w) {
  Popup* p = findOpenPopup(*w.engine, FortuneWheelManager::instanceName);
  return p ? p->gameObject()->getComponent<FortuneWheelManager>() : nullptr;
}

// Throws where the other checks would use ASSERT_TRUE, because gtest's fatal assertions return
// without a value and so cannot be used in a function that returns a reference.
FortuneWheelManager& openWheel(DailyWorld& w) {
  EXPECT_TRUE(w.press("WheelButton"));
  w.run(0.5f);
  FortuneWheelManager* m = wheel(w);
  if (!m) throw std::runtime_error("the wheel did not open");
  return *m;
}

// The next spin draws this sector index: the generator is seeded so that its next draw is it.
void nextSpinDraws(DailyWorld& w, int index) {
  // Tries seeds 1, 2, 3 and so on with a separate generator, so the engine's own is not advanced
  // by the search. The index must be one that the range can yield, or the loop never ends. Another
  // draw from the engine's generator before the spin would use up the prepared value.
  for (uint64_t seed = 1;; ++seed) {
    tc::Random probe(seed);
    if (probe.range(0, FortuneWheelManager::kSectors) == index) {
      w.engine->random().setSeed(seed);
      return;
    }
  }
}

int64_t ticksNow(DailyWorld& w) { return progression::nowLocalTicks(w.engine->clock()); }

TEST(LuckySpin, TheFreeSpinIsReadyAtFirstAndAgainTwentyFourHoursLaterAlsoAfterARestart) {
  DailyWorld w(dailyClaimedAnHourAgo);
  EXPECT_TRUE(w.ui("WheelButton/Badge")) << "the map shows the free spin waiting";
  FortuneWheelManager& m = openWheel(w);
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  Ready!");
  EXPECT_TRUE(w.ui(kWheel + "Spin"));
  EXPECT_FALSE(w.ui(kWheel + "PaidSpin"));

  nextSpinDraws(w, 11);
  ASSERT_TRUE(w.press(kWheel + "Spin"));
  w.run(2);
  EXPECT_TRUE(m._isStarted) << "mid-spin";
  const float mid = m.Circle->transform().localEulerZ();
  // The wheel turns towards negative angles; two seconds in, it is past one full turn but short of
  // its final angle.
  EXPECT_LT(mid, -360);
  EXPECT_GT(mid, -2160);
  EXPECT_FALSE(w.ui(kWheel + "Spin"));
  w.run(2.2f);
  EXPECT_FALSE(m._isStarted);
  EXPECT_EQ(m.lastSector, 11);
  // Index 11 ends at -(30 * 12 + 1800) = -2160, which is six whole turns, so the start angle kept
  // for the next spin comes to 0.
  EXPECT_FLOAT_EQ(m.Circle->transform().localEulerZ(), -2160);
  EXPECT_FLOAT_EQ(m._startAngle, 0);
  EXPECT_EQ(w.data().GetPlayerCoin(), 30) << "sector 1: thirty coins, the player's at once";
  EXPECT_EQ(w.text(kWheel + "DeltaCoins"), "+30");
  // The prize is revealed over the wheel, then flies to the coin counter, which counts it in.
  w.run(0.5f);
  EXPECT_TRUE(w.ui(kWheel + "Reveal"));
  EXPECT_EQ(w.text(kWheel + "Reveal/YouWon"), "You won!");
  EXPECT_EQ(w.text(kWheel + "Reveal/PrizeText"), "+30 Coins");
  EXPECT_FALSE(w.ui(kWheel + "PaidSpin")) << "nothing to press while the prize shows";
  w.run(FortuneWheelManager::kRevealSeconds + FortuneWheelManager::kFlightSeconds + 0.6f);
  EXPECT_EQ(w.text(kWheel + "CurrentCoins"), "30");
  EXPECT_EQ(MapScene::Instance->coinText->text, "30");
  w.run(1);
  EXPECT_FALSE(w.ui(kWheel + "Reveal"));
  // More than six seconds have been run since the press, yet the countdown has barely left 24
  // hours: it follows the world's clock, not the frames played.
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  23:59:59");
  EXPECT_FALSE(w.ui(kWheel + "Spin"));
  EXPECT_FALSE(w.ui("WheelButton/Badge"));

  w.moveClock(24);
  w.engine->frame(DailyWorld::kFrame);
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  Ready!");
  EXPECT_TRUE(w.ui("WheelButton/Badge"));

  // Undoes the 24-hour jump, so the restart one hour later leaves about 23 hours to wait, and the
  // next one 23 hours after that completes the day.
  w.moveClock(-24);
  w.restartAfter(1);
  EXPECT_FALSE(w.ui("WheelButton/Badge"));
  openWheel(w);
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  22:59:59");
  w.restartAfter(23);
  openWheel(w);
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  Ready!") << "across a restart";
  EXPECT_TRUE(w.ui(kWheel + "Spin"));
}

TEST(LuckySpin, EachSectorGivesItsPrizeAndBoosterPrizesAddTwo) {
  DailyWorld w(dailyClaimedAnHourAgo);
  FortuneWheelManager& m = openWheel(w);
  struct Case {
    int index;  // the spin's random index
    int coins;
    BOOSTER_TYPE booster;
  };
  // Index 11 stops on sector 1, index k (0..10) on sector 12 - k.
  const Case cases[] = {
      {11, 30, BOOSTER_TYPE::NONE},
      {10, 0, BOOSTER_TYPE::SINGLE_BREAKER},
      {9, 0, BOOSTER_TYPE::ROW_BREAKER},
      {8, 10, BOOSTER_TYPE::NONE},
      {7, 0, BOOSTER_TYPE::COLUMN_BREAKER},
      {6, 0, BOOSTER_TYPE::RAINBOW_BREAKER},
      {5, 20, BOOSTER_TYPE::NONE},
      {4, 0, BOOSTER_TYPE::OVEN_BREAKER},
      {3, 0, BOOSTER_TYPE::BEGIN_FIVE_MOVES},
      {2, 5, BOOSTER_TYPE::NONE},
      {1, 0, BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER},
      {0, 0, BOOSTER_TYPE::BEGIN_BOMB_BREAKER},
  };
  // Ordered by random index from 0 to 11, the reverse of the cases above, hence the lookup by
  // c.index.
  const char* said[] = {
      "+2 Bomb Starters",    "+2 Rainbow Starters", "+5 Coins",  "+2 Move Boosters", "+2 Oven Breakers", "+20 Coins",
      "+2 Rainbow Breakers", "+2 Column Breakers",  "+10 Coins", "+2 Row Breakers",  "+2 Hammers",       "+30 Coins"};
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    EXPECT_EQ(m.PrizeText(m.SectorPrize(FortuneWheelManager::SectorOfIndex(c.index))), said[c.index]);
    const int coins = w.data().GetPlayerCoin();
    const int owned = c.booster == BOOSTER_TYPE::NONE ? 0 : R_UI_Booster::Owned(c.booster);
    // Sets the angle a finished spin would leave, without spinning. The 1800 is five full turns
    // and drops out; fmod keeps the minus sign. Index 8 gives -(270 + 1800) = -2070, which reduces
    // to -270 and stands for sector 4, ten coins.
    m._startAngle = std::fmod(-(30.f * static_cast<float>(c.index + 1) + 1800), 360.f);
    m.GiveAwardByAngle();
    EXPECT_EQ(w.data().GetPlayerCoin(), coins + c.coins);
    if (c.booster != BOOSTER_TYPE::NONE) {
      EXPECT_EQ(R_UI_Booster::Owned(c.booster), owned + 2);
      EXPECT_EQ(m.DeltaCoinsText->text, "+2");
      // The stock has already grown by two, but the label still shows the count from before the
      // prize until the flight ends.
      EXPECT_EQ(m.RevealOwned->text, "You have " + std::to_string(owned));
      w.run(3.5f);
      EXPECT_EQ(m.RevealOwned->text, "You have " + std::to_string(owned + 2)) << "the prize flew into the stock";
    } else {
      EXPECT_EQ(m.DeltaCoinsText->text, "+" + std::to_string(c.coins));
    }
  }
  const int coins = w.data().GetPlayerCoin();
  // Sector angles are multiples of 30, so -45 falls halfway between two of them.
  m._startAngle = -45;
  m.GiveAwardByAngle();
  EXPECT_EQ(w.data().GetPlayerCoin(), coins) << "an angle between sectors gives nothing";
}

TEST(LuckySpin, APaidSpinIsOfferedAndTakenOnlyWhenThePlayersCoinsCoverIt) {
  DailyWorld w([](tc::Engine& e) {
    dailyClaimedAnHourAgo(e);
    CoreData::instance->SavePlayerCoin(30);
    // A free spin taken at this very moment starts the full wait, which leaves the paid spin as
    // the one on offer.
    e.settings().setString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME,
                           std::to_string(progression::nowLocalTicks(e.clock())));
  });
  FortuneWheelManager& m = openWheel(w);
  EXPECT_EQ(w.text(kWheel + "CurrentCoins"), "30") << "the wheel counts the player's own coins";
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  23:59:59");
  EXPECT_FALSE(w.ui(kWheel + "Spin"));
  ASSERT_TRUE(w.ui(kWheel + "PaidSpin"));

  nextSpinDraws(w, 10);  // sector 2: two single breakers
  ASSERT_TRUE(w.press(kWheel + "PaidSpin"));
  EXPECT_EQ(w.data().GetPlayerCoin(), 5) << "the cost is taken from the player's coins";
  EXPECT_EQ(w.text(kWheel + "DeltaCoins"), "-25");
  EXPECT_EQ(MapScene::Instance->coinText->text, "5");
  EXPECT_FALSE(w.ui(kWheel + "PaidSpin"));
  w.run(4.5f);
  EXPECT_EQ(w.data().GetSingleBreaker(), 2);
  EXPECT_EQ(w.data().GetPlayerCoin(), 5);
  EXPECT_FALSE(w.ui(kWheel + "PaidSpin")) << "5 coins do not cover another spin";
  // Calls the controller directly, past the hidden button, so the refusal has to come from these
  // methods themselves: 5 coins are left and a spin costs 25.
  m.TurnWheelButtonClick();
  m.TurnWheel(false);
  EXPECT_FALSE(m._isStarted);
  EXPECT_EQ(w.data().GetPlayerCoin(), 5);
}

TEST(LuckySpin, APressDuringASpinStartsNoSecondSpin) {
  DailyWorld w([](tc::Engine& e) {
    dailyClaimedAnHourAgo(e);
    // Enough for a paid spin at 25, so a refusal below cannot be put down to missing coins.
    CoreData::instance->SavePlayerCoin(100);
  });
  FortuneWheelManager& m = openWheel(w);
  ASSERT_TRUE(w.press(kWheel + "Spin"));
  ASSERT_TRUE(m._isStarted);
  const float target = m._finalAngle;
  // Taken before the clock moves, so a second free spin would store a later time and show up as a
  // difference.
  const std::string lastFree = w.settings().getString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME);
  // Twice on the spin button's place, twice on the controller, and the free spin coming due
  // in the middle of the spin.
  w.moveClock(24);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FALSE(w.press(kWheel + "Spin")) << "no spin button while the wheel turns";
    EXPECT_FALSE(w.press(kWheel + "PaidSpin"));
    m.TurnWheelButtonClick();
    m.TurnWheel(false);
  }
  EXPECT_EQ(m._finalAngle, target);
  EXPECT_EQ(w.data().GetPlayerCoin(), 100);
  EXPECT_EQ(w.settings().getString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME), lastFree);
  w.engine->input().backPressed = true;
  w.engine->frame(DailyWorld::kFrame);
  EXPECT_TRUE(wheel(w)) << "the wheel stays until its prize is given";
  w.run(4.5f);
  EXPECT_FALSE(m._isStarted);
  w.engine->input().backPressed = true;
  w.engine->frame(DailyWorld::kFrame);
  // With the spin over, the same key closes the wheel and does not reach the point of quitting the
  // game.
  EXPECT_FALSE(w.engine->quitRequested());
  EXPECT_FALSE(wheel(w));
}

TEST(LuckySpin, AnUnreadableOrSetBackClockNeverBringsAFreeSpinEarly) {
  DailyWorld w([](tc::Engine& e) {
    dailyClaimedAnHourAgo(e);
    e.settings().setString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME, "yesterday");
  });
  EXPECT_TRUE(w.ui("WheelButton/Badge"));
  FortuneWheelManager& m = openWheel(w);
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  Ready!") << "an unreadable time counts as long past";
  ASSERT_TRUE(w.press(kWheel + "Spin"));
  // Compares exact ticks, which works because the clock stands still between the press and this
  // reading.
  EXPECT_EQ(w.settings().getString(FortuneWheelManager::LAST_FREE_TURN_TIME_NAME), std::to_string(ticksNow(w)))
      << "written afresh";
  w.run(4.5f);

  // Set back exactly a day: two days to wait now, and the spin is due only when the clock
  // reaches a day after the spin.
  w.moveClock(-24);
  w.run(0.1f);
  // The saved spin now lies 24 hours in the future, and its own 24-hour wait comes on top, making
  // 48.
  EXPECT_EQ(w.text(kWheel + "NextTurnTimer/Time"), "  47:59:59");
  EXPECT_FALSE(m._isFreeTurnAvailable);
  EXPECT_FALSE(FortuneWheelManager::FreeSpinDue(*w.engine));
  w.moveClock(24);
  w.run(0.1f);
  EXPECT_FALSE(m._isFreeTurnAvailable);
  // The clock was back at the moment of the spin; 23.99 hours on, 36 seconds are still missing,
  // and the 0.01 hours added below supply them.
  w.moveClock(23.99);
  w.run(0.1f);
  EXPECT_FALSE(m._isFreeTurnAvailable);
  w.moveClock(0.01);
  w.run(0.1f);
  EXPECT_TRUE(m._isFreeTurnAvailable);
}

}  // namespace
