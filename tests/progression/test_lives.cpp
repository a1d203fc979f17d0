/*
 * Checks how lives come back with time and how the popup sells a refill, on a bare engine without
 * the map scene. Device keeps what outlives a run, the data folder and the wall clock, and boot()
 * builds a new engine around them. LifeKeeper holds the life count and countdown, while the Life
 * bar made by openMap() reads the stored values and catches up with the time passed since the
 * stored exit time. So a test stores values and moves the clock first and opens the map
 * afterwards. Frames run with the bar up shorten the countdown, which the expected values allow
 * for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coin_shop.h"
#include "core_data.h"
#include "data_keys.h"
#include "date_time.h"
#include "life.h"
#include "life_keeper.h"
#include "life_popup.h"
#include "popup.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "temp_dir.h"
#include "zone_guard.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// In seconds, and has to match the recovery interval that boot() sets.
constexpr float R = 1800;  // 30 minutes per life

// Records the operations other screens receive by name.
class MessageLog : public tc::Component {
 public:
  std::vector<std::string> messages;
  // The name arrives as a view, so it is copied into a string that stays valid after the call.
  void onMessage(std::string_view m) override { messages.emplace_back(m); }
  int count(const std::string& m) const { return static_cast<int>(std::count(messages.begin(), messages.end(), m)); }
};

// One player's device: a data directory that outlives runs, a wall clock we move by hand.
struct Device {
  // A zone other than UTC, so that mixing up local and UTC time would show as an error of an hour.
  ZoneGuard zone{"UTC-1"};
  TempDir dir;
  int64_t nowMs = 1'797'000'000'000;  // a December evening in 2026
  // Declared after the folder and the zone, so it is destroyed before them and the engine never
  // outlives its data folder.
  std::unique_ptr<tc::Engine> engine;
  // Owned by the engine. boot() sets it again, so a copy taken before restartAfter() is dangling
  // afterwards.
  LifeKeeper* lives = nullptr;

  Device() { boot(); }
  // Builds a fresh run on the same folder. The clock is pinned before any component exists, so
  // none of them can see the machine's real time.
  void boot() {
    tc::EngineConfig cfg;
    cfg.dataDir = dir.path;
    engine = std::make_unique<tc::Engine>(std::move(cfg));
    engine->clock().pin(nowMs);
    auto* config = engine->createObject("Configuration");
    lives = config->addComponent<LifeKeeper>();
    lives->maxLife = 5;
    lives->lifeRecoveryHour = 0;
    lives->lifeRecoveryMinute = 30;
    lives->lifeRecoverySecond = 0;
    lives->recoveryCostPerLife = 10;
    config->addComponent<CoreData>();
  }
  // The process ends the way a closed app ends, and starts again later.
  void restartAfter(double seconds) {
    engine->notifyQuit();
    engine.reset();
    // There is no engine at this point, so pass() only moves nowMs, and boot() pins the new engine
    // to it.
    pass(seconds);
    boot();
  }
  void pass(double seconds) {
    nowMs += static_cast<int64_t>(seconds * 1000);
    if (engine) engine->clock().pin(nowMs);
  }
  // Writes a time in the form the exit time is stored in. Ticks are 100 ns long, so a second is
  // 1e7 of them; the sum is made in UTC and turned into local time last.
  std::string localText(double secondsFromNow) const {
    int64_t utc = tc::WallClock::unixMsToTicks(nowMs) + static_cast<int64_t>(secondsFromNow * 1e7);
    return progression::formatGeneralDateTime(progression::utcToLocalTicks(utc));
  }
  // Puts values in the settings as an earlier run would have left them. The running LifeKeeper
  // does not change until openMap() reads them.
  void store(int life, float timer, const std::string& exitText) {
    auto& s = engine->settings();
    s.setInt(DataKeys::stringLife, life);
    s.setFloat(DataKeys::stringTimer, timer);
    s.setString(DataKeys::exit_date_time, exitText);
  }
  // The one frame run here lets the bar read the store and catch up, and it also takes kFrame off
  // a running countdown.
  Life* openMap() {
    auto* go = engine->createObject("LifeBar");
    Life::Build(*go);
    engine->frame(kFrame);
    return go->getComponent<Life>();
  }
  // The frame completes the removal, and the countdown loses one more kFrame in it.
  void leaveMap(Life* bar) {
    engine->destroy(bar->gameObject());
    engine->frame(kFrame);
  }
};

}  // namespace

TEST(Lives, CatchUpFromTheWallClockWhenTheMapOpens) {
  struct Case {
    const char* name;
    bool stored;  // false: a first start, nothing in the settings store
    int life;
    float timer;
    double closedSeconds;  // negative: the stored time lies ahead (the clock was set back)
    const char* exitText;  // overrides the stored date text when set
    int expectLife;
    float expectTimer;  // 0: the countdown stopped
    const char* expectTimerText;
    bool expectWarning = false;  // the unreadable date is logged
  };
  const float f = kFrame;
  // Time away first uses up the stored countdown, then whole intervals of 1800 s. With 0 lives,
  // 100 s on the timer and 4000 s closed, the first life takes 100 s and two more take 3600 s; the
  // 300 s left over leave 1500 s of the next. The first frame takes f off, and since the text cuts
  // fractions, 1500 - f reads 24:59.
  const Case cases[] = {
      {"first start", false, 0, 0, 0, nullptr, 5, 0, Life::kFullText},
      {"full", true, 5, 0, 9000, nullptr, 5, 0, Life::kFullText},
      {"one missing, less than its countdown", true, 4, 1000, 300, nullptr, 4, 700 - f, "11:39"},
      {"one missing, its countdown ran out", true, 4, 600, 700, nullptr, 5, 0, Life::kFullText},
      {"two missing, one came back", true, 3, 600, 700, nullptr, 4, 1700 - f, "28:19"},
      {"two missing, one back and well into the next", true, 3, 600, 2000, nullptr, 4, 400 - f, "06:39"},
      {"two missing, closed long enough for both", true, 3, 600, 4000, nullptr, 5, 0, Life::kFullText},
      {"five missing, three intervals while closed", true, 0, 100, 4000, nullptr, 3, 1500 - f, "24:59"},
      {"clock set back: no time has passed", true, 3, 600, -3600, nullptr, 3, 600 - f, "09:59"},
      {"stored date unreadable: counting on from now", true, 3, 600, 0, "23.12.2026 20:00", 3, 600 - f, "09:59", true},
      {"never stamped: counting from now", true, 3, 600, 0, "01/01/0001 00:00:00", 3, 600 - f, "09:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case gives it an empty data folder, so nothing stored by one case
    // reaches the next.
    Device device;
    if (c.stored) {
      device.store(c.life, c.timer, c.exitText ? c.exitText : device.localText(0));
      device.pass(c.closedSeconds);
    }
    // Has to start before the map opens, because the stored date is read, and the warning logged,
    // in openMap().
    tc::LogCapture log;
    Life* bar = device.openMap();
    EXPECT_EQ(device.lives->life, c.expectLife);
    EXPECT_NEAR(device.lives->timer, c.expectTimer, 0.01);
    EXPECT_EQ(bar->runTimer, c.expectTimer > 0);
    EXPECT_EQ(bar->lifeText->text, std::to_string(c.expectLife));
    EXPECT_EQ(bar->timerText->text, c.expectTimerText);
    EXPECT_EQ(log.contains("can not read the exit time"), c.expectWarning);
    // Opening the map writes the life count even on a first start, when the store was empty.
    EXPECT_TRUE(device.engine->settings().hasKey(DataKeys::stringLife));
  }
}

TEST(Lives, CountdownOnTheMapAddsOneLifeAtATimeAndStopsWhenFull) {
  Device device;
  device.store(3, 1.0f, device.localText(0));
  Life* bar = device.openMap();
  device.engine->runFor(1.0f);
  EXPECT_EQ(device.lives->life, 4);
  // The tolerance is three frames wide, so the check does not depend on exactly which frame brings
  // the countdown to zero.
  EXPECT_NEAR(device.lives->timer, R - 2 * kFrame, 0.05) << "the next countdown starts from a full interval";
  // Shortened by hand to avoid running half an hour of frames.
  device.lives->timer = 0.5f;
  device.engine->runFor(0.6f);
  EXPECT_EQ(device.lives->life, 5);
  EXPECT_FALSE(bar->runTimer);
  EXPECT_EQ(device.lives->timer, 0);
  EXPECT_EQ(bar->timerText->text, Life::kFullText);

  device.lives->lifeRecoveryHour = 1;  // an interval of an hour or more shows the hours
  device.lives->life = 4;
  device.lives->timer = 3725;
  // 3725 s is 3600 + 2 * 60 + 5. The text is asked for directly, with no frame in between, so the
  // countdown has not moved.
  EXPECT_EQ(bar->TimerText(), "01:02:05");
}

TEST(Lives, SpendingALifeStartsTheCountdownAndTimeInALevelIsCaughtUp) {
  Device device;
  Life* bar = device.openMap();
  ASSERT_EQ(device.lives->life, 5);
  bar->ReduceLife(1);
  EXPECT_EQ(device.lives->life, 4);
  EXPECT_EQ(device.lives->exitDateTime, device.localText(0));
  EXPECT_NEAR(device.lives->timer, R, 0.01) << "the countdown runs even if the scene changes at once";
  device.leaveMap(bar);  // into the level

  device.pass(300);
  // Pausing here must neither restart nor double the time away: 300 + 200 + 200 s are expected to
  // count once, as 700 s.
  device.engine->setPaused(true);  // paused in the level, no lives bar
  device.pass(200);
  device.engine->setPaused(false);
  device.pass(200);

  bar = device.openMap();  // back on the map: 700 s since the life was spent
  // 700 s is less than the 1800 s a life takes, so none has come back yet.
  EXPECT_EQ(device.lives->life, 4);
  // One frame ran on the way out and one on the way back in.
  EXPECT_NEAR(device.lives->timer, R - 700 - 2 * kFrame, 0.01);

  bar->ReduceLife(10);
  EXPECT_EQ(device.lives->life, 0) << "never below 0";
  bar->AddLife(9);
  EXPECT_EQ(device.lives->life, 5) << "never above the maximum";
}

TEST(Lives, PauseAndRestartCatchUpFromTheStoredClock) {
  Device device;
  device.store(3, 600, device.localText(0));
  Life* bar = device.openMap();
  ASSERT_EQ(device.lives->life, 3);

  // Paused on the map for 2000 s: one life back and 400 s into the next.
  device.engine->setPaused(true);
  // Pausing alone has to store the count, countdown and time, since an app in the background may
  // be ended without another call.
  auto& s = device.engine->settings();
  EXPECT_EQ(s.getInt(DataKeys::stringLife), 3);
  EXPECT_NEAR(s.getFloat(DataKeys::stringTimer), 600 - kFrame, 0.01);
  EXPECT_EQ(s.getString(DataKeys::exit_date_time), device.localText(0));
  device.pass(2000);
  device.engine->setPaused(false);
  // Resuming does not catch up at once; the countdown stands still until the next frame has done
  // it.
  EXPECT_FALSE(bar->runTimer);
  device.engine->frame(kFrame);
  EXPECT_EQ(device.lives->life, 4);
  // Of the 2000 s, 600 bring the life back and 1400 come off the next 1800, leaving 400. The two
  // frames are the one in openMap() and the one just run.
  EXPECT_NEAR(device.lives->timer, 400 - 2 * kFrame, 0.01);

  // Closed and started again 300 s later: the stored values and the exit time carry it.
  device.restartAfter(300);
  EXPECT_EQ(device.lives->timer, 0) << "a fresh run knows nothing until the map reads the store";
  device.openMap();
  EXPECT_EQ(device.lives->life, 4);
  // 400 s were left and 300 passed while closed. The third frame is the one in the new openMap().
  EXPECT_NEAR(device.lives->timer, 100 - 3 * kFrame, 0.01);
  // And again long after: every missing life is back.
  device.restartAfter(5000);
  device.openMap();
  EXPECT_EQ(device.lives->life, 5);
  EXPECT_EQ(device.lives->timer, 0);
}

TEST(LifePopup, RefillCostsTheMissingLivesAndIsBoughtOnce) {
  struct Case {
    const char* name;
    int life, coins, taps;
    int expectLife, expectCoins;
    bool expectShop;
  };
  // A refill costs 10 coins for each missing life: from 2 lives it is 3 * 10 = 30, so 29 coins buy
  // nothing and open the coin shop, and 100 coins end at 70 however often the button is tapped.
  const Case cases[] = {
      {"exactly the price", 2, 30, 1, 5, 0, false},
      {"one coin short", 2, 29, 1, 2, 29, true},
      {"double tap buys once", 2, 100, 2, 5, 70, false},
      {"one missing", 4, 10, 1, 5, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    // Stamped with the present time, so no life comes back when the map opens and the number
    // missing stays 5 - c.life.
    device.store(c.life, 900, device.localText(0));
    // Messages are addressed by object name, so these two stand in for the map and the sound
    // manager under the names the popup sends to.
    auto* map = device.engine->createObject("MapScene")->addComponent<MessageLog>();
    auto* sound = device.engine->createObject("SFXManager")->addComponent<MessageLog>();
    device.openMap();
    CoreData::instance->SavePlayerCoin(c.coins);

    LifePopup::RegisterPrefab(device.engine->resources());
    // An empty shop is enough, as the test only looks for an open popup of that name.
    device.engine->resources().registerPrefab(kCoinShopPrefab, [](tc::GameObject&) {});
    auto* go = device.engine->instantiate(LifePopup::resourcePath);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->name, "LifePopup(Clone)");
    device.engine->frame(kFrame);
    auto* popup = go->getComponent<LifePopup>();
    const int missing = 5 - c.life;
    EXPECT_EQ(popup->cost, missing * 10);
    EXPECT_EQ(popup->recoveryCost->text, std::to_string(missing * 10));
    EXPECT_EQ(popup->lifeRemain->text, "Life: " + std::to_string(c.life) + "/5");

    for (int i = 0; i < c.taps; ++i) popup->recoveryButton->click();
    device.engine->frame(kFrame);
    EXPECT_EQ(device.lives->life, c.expectLife);
    EXPECT_EQ(CoreData::instance->GetPlayerCoin(), c.expectCoins);
    EXPECT_EQ(findOpenPopup(*device.engine, kCoinShopName) != nullptr, c.expectShop);
    EXPECT_EQ(map->count("UpdateCoinAmountLabel"), c.expectShop ? 0 : 1);
    EXPECT_EQ(sound->count("CoinPayAudio"), c.expectShop ? 0 : 1);
    // Each tap clicks, even the second one of a double tap that buys nothing.
    EXPECT_EQ(sound->count("ButtonClickAudio"), c.taps);
    // The button stays only while there is still something to buy; after a refill it is hidden.
    EXPECT_EQ(popup->recoveryButton->gameObject()->activeSelf(), c.expectShop);
    if (!c.expectShop) {
      EXPECT_EQ(popup->lifeRemain->text, "Life: 5/5");
      tc::GameObject* bar = device.engine->find("LifeBar");
      EXPECT_EQ(bar->getComponent<Life>()->lifeText->text, "5");
    }
    // The coins are written through to the data file at once.
    device.restartAfter(0);
    // The restart destroyed the old engine, so popup, map and sound must not be used from here on;
    // CoreData::instance now belongs to the new run.
    EXPECT_EQ(CoreData::instance->GetPlayerCoin(), c.expectCoins);
  }
}

TEST(LifePopup, FullLivesShowNoRefill) {
  Device device;
  // Nothing is stored, so this is a first start, which gives the full 5 lives.
  device.openMap();
  CoreData::instance->SavePlayerCoin(500);
  auto* go = device.engine->createObject("LifePopup(Clone)");
  LifePopup::Build(*go);
  device.engine->frame(kFrame);
  auto* popup = go->getComponent<LifePopup>();
  EXPECT_EQ(popup->lifeRemain->text, "Life: 5/5");
  EXPECT_FALSE(popup->recoveryButton->gameObject()->activeSelf());
  // Calls the handler directly, as the button is hidden: the handler itself has to refuse a refill
  // when no life is missing.
  popup->RecoveryButtonClick();
  EXPECT_EQ(CoreData::instance->GetPlayerCoin(), 500);
}
