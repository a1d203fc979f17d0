// The manager's rules with scripted networks: when an interstitial may show, which network a
// rewarded request goes to, what a video pays, the clock held still behind a video, and the
// native panel that ends every timer.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ads_setup.h"
#include "board_types.h"
#include "booster.h"
#include "core_data.h"
#include "core_kit/ox_time.h"
#include "extra_ads_settings.h"
#include "fake_ad_network.h"
#include "n_ad_ads_manager.h"
#include "n_freeboost.h"
#include "n_mobile_ads.h"
#include "n_native_ad_panel.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/ui.h"
#include "video_ad_manager.h"

using ads::AdFormat;
using ads::AdResult;
using ads::FakeAdNetwork;

namespace {

// Runs the ad manager, the third network's settings, the native panel and the free booster offer
// against fake networks that do nothing until told. Each test builds its own Fixture, marks
// formats ready, makes a request, ends the ad with a chosen result and then reads loads, shows,
// records and the log. Two kinds of time move separately: seconds() shifts the wall clock that the
// interstitial interval uses, while frames() runs the engine and so its timers, tweens and
// coroutines.
constexpr int64_t kNoon = 1'797'000'000'000;

struct Fixture {
  tc::Engine engine;
  // Borrowed pointers. The networks are handed over through the setup; moving a unique_ptr leaves
  // the object where it is, so the addresses taken before the move still reach the same fakes.
  FakeAdNetwork* mobile = nullptr;
  FakeAdNetwork* video = nullptr;
  FakeAdNetwork* extra = nullptr;
  NAdADSManager* manager = nullptr;

  Fixture() {
    // Pinned before the manager is installed, so the interval rule sees wall time move only when a
    // test asks for it.
    engine.clock().pin(kNoon);
    ads::AdSetup s;
    auto m = std::make_unique<FakeAdNetwork>("mobile");
    auto v = std::make_unique<FakeAdNetwork>("video");
    mobile = m.get();
    video = v.get();
    s.mobile = std::move(m);
    s.video = std::move(v);
    auto x = std::make_unique<FakeAdNetwork>("extra");
    extra = x.get();
    s.extra = std::move(x);
    manager = ads::install(engine, std::move(s));
    // The manager's own interval rule, with none of the manners over it.
    manager->manners = AdManners::None();
    // One frame passes before any test body, so the tests start from an engine that is already
    // running.
    engine.frame(1.0f / 60);
  }
  // Runs no frame, so timers and waits do not notice it. Fractions of a millisecond are cut off:
  // 0.01 s becomes 10 ms.
  void seconds(double s) { engine.clock().advanceMs(static_cast<int64_t>(s * 1000)); }
  // Sixty frames make one second of game time, so frames(180) is three seconds at normal time
  // scale.
  void frames(int n) {
    for (int k = 0; k < n; ++k) engine.frame(1.0f / 60);
  }
};

}  // namespace

TEST(AdManager, StartingLoadsTheFirstInterstitialAndVideos) {
  Fixture f;
  // Whole vectors are compared, so a repeated load or a changed order fails as well as a missing
  // one.
  EXPECT_EQ(f.mobile->loads, (std::vector<AdFormat>{AdFormat::Interstitial, AdFormat::Rewarded}));
  EXPECT_EQ(f.video->loads, (std::vector<AdFormat>{AdFormat::Rewarded, AdFormat::Video}));
  EXPECT_EQ(f.manager->countForAds, -1);
  EXPECT_EQ(f.engine.find("NAdADSManager"), f.manager->gameObject());
}

TEST(AdManager, AnInterstitialAtTheFirstRequestThenAtMostOneInFiveSeconds) {
  Fixture f;
  f.mobile->setReady(AdFormat::Interstitial);
  struct Step {
    double after;  // seconds of wall clock since the previous request
    bool forced;
    bool requested;
  };
  // The waits add up from the last accepted request: 1 + 3.9 + 0.1 is exactly 5 s and still
  // refused, and 10 ms more is accepted. Refused requests must not restart the interval, or the
  // fifth step would fail.
  const Step steps[] = {
      {0, false, true},     // the first request
      {1, false, false},    // 1 s later
      {3.9, false, false},  // 4.9 s after the first
      {0.1, false, false},  // exactly 5 s: not later than the limit
      {0.01, false, true},  // just past it
      {0.5, true, true},    // forced, whatever the time
      {0.5, false, false},  // and the forced one set a new limit
  };
  int n = 0;
  for (const Step& s : steps) {
    f.seconds(s.after);
    // Made ready before each request, so every request the rule allows can really reach the screen
    // and be counted in shows.
    f.mobile->setReady(AdFormat::Interstitial);
    EXPECT_EQ(f.manager->ShowAds(s.forced), s.requested) << "request " << n;
    // Closes the ad before the next step; otherwise a later request would meet one still on
    // screen.
    if (f.mobile->showing()) f.mobile->end(AdResult::Finished);
    ++n;
  }
  // Matches the three true rows of the table: the first request, the one at 5.01 s and the forced
  // one.
  EXPECT_EQ(f.mobile->shows.size(), 3u);
}

TEST(AdManager, AnInterstitialThatIsNotReadyAsksForAnotherAndIsRecorded) {
  Fixture f;
  tc::LogCapture log;
  // Drops the loads made at startup, leaving only what this request causes.
  f.mobile->loads.clear();
  EXPECT_TRUE(f.manager->ShowAds(false));  // the rule allowed it; the network had nothing
  EXPECT_TRUE(log.contains("Interstitial is not ready yet"));
  EXPECT_EQ(f.mobile->loads, std::vector<AdFormat>{AdFormat::Interstitial});
  // ASSERT stops the test here on a wrong count, since indexing an empty vector below would be
  // undefined.
  ASSERT_EQ(f.manager->records.size(), 1u);
  EXPECT_FALSE(f.manager->records[0].shown);
  EXPECT_EQ(f.manager->records[0].reason, "not ready");

  // Shown and closed: the next one loads.
  f.seconds(6);
  // Six seconds have been added, so the interval cannot refuse this request even if the unfilled
  // one above started it.
  f.mobile->setReady(AdFormat::Interstitial);
  f.mobile->loads.clear();
  EXPECT_TRUE(f.manager->ShowAds(false));
  EXPECT_TRUE(f.mobile->showing());
  f.mobile->end(AdResult::Finished);
  // An interstitial is recorded as "closed" even though the fake ended it with Finished; rewarded
  // videos record the name of their result instead.
  EXPECT_EQ(f.manager->records.back().result, "closed");
  EXPECT_EQ(f.mobile->loads, std::vector<AdFormat>{AdFormat::Interstitial});
}

TEST(AdManager, TheInterstitialSwitchStopsInterstitialsButNotRewardedVideos) {
  Fixture f;
  // Changed after the manager is installed, so the switch has to be read at the request and not
  // just at startup.
  f.engine.settings().setInt(NAdADSManager::kInterstitialsKey, 0);
  f.mobile->setReady(AdFormat::Interstitial);
  f.video->setReady(AdFormat::Rewarded);
  // Forced, so the interval cannot be what stops it and the recorded reason must be the switch.
  f.manager->ShowAds(true);
  EXPECT_TRUE(f.mobile->shows.empty());
  EXPECT_EQ(f.manager->records.back().reason, "interstitials off");
  // A null callback is allowed here: the video still shows, with nobody to pay.
  EXPECT_TRUE(f.manager->ShowRewardedVideo(nullptr));
  EXPECT_TRUE(f.video->showing());
}

TEST(AdManager, OnlyAFinishedVideoPaysAndEachRewardedPathPaysItsOwnCallback) {
  struct Case {
    bool mobile;
    AdResult result;
    int paid;
  };
  const Case cases[] = {{false, AdResult::Finished, 1}, {false, AdResult::Skipped, 0}, {false, AdResult::Failed, 0},
                        {true, AdResult::Finished, 1},  {true, AdResult::Skipped, 0},  {true, AdResult::Failed, 0}};
  for (const Case& c : cases) {
    // A new fixture for each case keeps the records, the log and the stopped clock of one result
    // away from the next.
    Fixture f;
    tc::LogCapture log;
    int paid = 0;
    FakeAdNetwork* net = c.mobile ? f.mobile : f.video;
    net->setReady(AdFormat::Rewarded);
    const bool shown =
        c.mobile ? f.manager->ShowRewardedVideoMobile([&] { ++paid; }) : f.manager->ShowRewardedVideo([&] { ++paid; });
    ASSERT_TRUE(shown);
    net->end(c.result);
    EXPECT_EQ(paid, c.paid) << ads::resultName(c.result) << (c.mobile ? " mobile" : " video");
    EXPECT_EQ(f.manager->records.back().result, ads::resultName(c.result));
    if (!c.mobile) {
      EXPECT_TRUE(log.contains("ShowAd HC"));
      EXPECT_TRUE(log.contains("Call Back"));
      // Comparing contains() with the result checks both ways: each message must appear for its
      // own result and be absent for the other two.
      EXPECT_EQ(log.contains("Ad skipped. Son, I am disappointed in you"), c.result == AdResult::Skipped);
      EXPECT_EQ(log.contains("I swear this has never happened to me before"), c.result == AdResult::Failed);
      EXPECT_EQ(log.contains("Ad Finished. Rewarding player..."), c.result == AdResult::Finished);
    } else {
      EXPECT_EQ(log.contains("HandleRewardBasedVideoRewarded event received for "), c.result == AdResult::Finished);
    }
  }
}

TEST(AdManager, NothingReadyShowsNothingAndPaysNothing) {
  Fixture f;
  tc::LogCapture log;
  int paid = 0;
  EXPECT_FALSE(f.manager->ShowRewardedVideoMobile([&] { ++paid; }));
  EXPECT_TRUE(log.contains("Reward based video ad is not ready yet"));
  // Both rewarded calls return false when nothing is loaded, unlike ShowAds, whose true means only
  // that the rule allowed the request.
  EXPECT_FALSE(f.manager->ShowRewardedVideo([&] { ++paid; }));
  EXPECT_EQ(paid, 0);
  // The wait that starts with every video show gives the clock back a frame later.
  EXPECT_EQ(f.engine.time().timeScale, 0);
  f.frames(2);
  EXPECT_EQ(f.engine.time().timeScale, 1);
}

TEST(AdManager, SwitchAdsRewardAlternatesStartingWithTheMobileNetwork) {
  Fixture f;
  f.mobile->setReady(AdFormat::Rewarded);
  f.video->setReady(AdFormat::Rewarded);
  std::vector<std::string> networks;
  for (int k = 0; k < 4; ++k) {
    f.manager->SwitchAdsReward([] {});
    networks.push_back(f.manager->records.back().network);
    // Finds which network took this turn, so that the right fake is ended; the other has nothing
    // on screen.
    FakeAdNetwork* up = f.mobile->showing() ? f.mobile : f.video;
    up->end(AdResult::Finished);
    // Refilled for its next turn two rounds later, so the order seen comes from the alternation
    // and not from an empty network.
    up->setReady(AdFormat::Rewarded);
    f.frames(2);
  }
  EXPECT_EQ(networks, (std::vector<std::string>{"mobile", "video", "mobile", "video"}));
}

TEST(AdManager, APlainVideoResetsTheCounter) {
  Fixture f;
  f.video->setReady(AdFormat::Video);
  // The counter already starts at -1, so it is moved to 3 first to make the reset visible. Even a
  // skipped video resets it.
  f.manager->countForAds = 3;
  ASSERT_TRUE(VideoAdManager::instance->ShowNormal());
  f.video->end(AdResult::Skipped);
  EXPECT_EQ(f.manager->countForAds, -1);
}

// While a video network ad is up the game's clock stands still: every timer space, tweens (the
// fades), and the waits of step sequences such as the server polling.
TEST(AdManager, WhileAVideoIsUpTimersFadesAndPollingStandStill) {
  Fixture f;
  struct Counter : tc::Component {
    int fired[4] = {0, 0, 0, 0};
    bool waited = false;
    void g() { ++fired[0]; }
    void u() { ++fired[1]; }
    void s() { ++fired[2]; }
    void n() { ++fired[3]; }
    tc::Task poll() {
      co_await tc::wait::seconds(0.5f);
      waited = true;
    }
  };
  tc::GameObject* go = f.engine.createObject("Counter");
  auto* c = go->addComponent<Counter>();
  // One timer for each time space, all due every 0.25 s, each with its own slot in fired so a
  // failure names the space that kept running.
  OxTime::Add(TimeSpaceType::Game, Ox::VoidDelegate::bind(c, &Counter::g), go, 0.25f, 0);
  OxTime::Add(TimeSpaceType::UI, Ox::VoidDelegate::bind(c, &Counter::u), go, 0.25f, 0);
  OxTime::Add(TimeSpaceType::System, Ox::VoidDelegate::bind(c, &Counter::s), go, 0.25f, 0);
  OxTime::Add(TimeSpaceType::Net, Ox::VoidDelegate::bind(c, &Counter::n), go, 0.25f, 0);
  tc::GameObject* faded = f.engine.createObject("Faded");
  f.engine.tweens().scaleTo(faded, tc::Vec3{2, 2, 2}).time(1.0f);

  f.video->setReady(AdFormat::Rewarded);
  ASSERT_TRUE(f.manager->ShowRewardedVideo(nullptr));
  // Started once the video is up, so the whole half-second wait begins under a stopped clock.
  c->startCoroutine(c->poll());
  f.frames(180);  // three seconds of a video
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c->fired[k], 0) << "space " << k;
  EXPECT_FALSE(c->waited);
  // The tween lasts one second, so with a running clock these three seconds would have taken the
  // scale to 2.
  EXPECT_FLOAT_EQ(faded->transform().localScale().x, 1);
  EXPECT_EQ(f.engine.time().timeScale, 0);

  f.video->end(AdResult::Finished);
  // One second holds four 0.25 s periods. Asking for three firings, and for a scale above 1.5
  // instead of 2, leaves room for the frames the clock needs to start again.
  f.frames(60);
  EXPECT_EQ(f.engine.time().timeScale, 1);
  for (int k = 0; k < 4; ++k) EXPECT_GE(c->fired[k], 3) << "space " << k;
  EXPECT_TRUE(c->waited);
  EXPECT_GT(faded->transform().localScale().x, 1.5f);
}

// The native panel's four seconds end every timer registered before them, the music's bar chain
// (a System timer that re-registers itself each bar) included.
TEST(AdManager, TheNativePanelRemovesEveryEarlierTimerAfterFourSeconds) {
  Fixture f;
  // Bar registers itself again from inside its own firing with a gap switching between 0.5 and 0.4
  // s. If one link survived the panel's cleanup, the chain would go on and the counts at the end
  // would grow.
  struct Bars : tc::Component {
    int bars = 0, ticks = 0;
    float gap = 0.5f;
    void Bar() {
      ++bars;
      gap = gap == 0.5f ? 0.4f : 0.5f;
      OxTime::Add(TimeSpaceType::System, Ox::VoidDelegate::bind(this, &Bars::Bar), gameObject(), gap, 0);
    }
    void Tick() { ++ticks; }
  };
  tc::GameObject* music = f.engine.createObject("Canary");
  auto* bars = music->addComponent<Bars>();
  OxTime::Add(TimeSpaceType::System, Ox::VoidDelegate::bind(bars, &Bars::Bar), music, 0.5f, 0);
  OxTime::Add(TimeSpaceType::UI, Ox::VoidDelegate::bind(bars, &Bars::Tick), music, 0.1f, 0);
  // A flash is kept in a dictionary apart from the plain timers, so one is registered to check
  // that the panel clears both.
  OxTime::Flash(TimeSpaceType::Net, Ox::VoidDelegate::bind(bars, &Bars::Tick), Ox::VoidDelegate::from([] {}), 0.2f, 0,
                Ox::VoidDelegate());

  tc::GameObject* panel = f.engine.createObject("NativePanel");
  tc::GameObject* loading = f.engine.createObject("Loading", panel);
  auto* p = panel->addComponent<NNativeAdPanel>();
  p->loading = loading;
  f.frames(60 * 3);
  // Bars fall due at about 0.5, 0.9, 1.4 and 1.8 s, so four fit well inside these three seconds,
  // before the panel acts.
  EXPECT_GT(bars->bars, 3);
  EXPECT_TRUE(loading->activeSelf());
  // 180 + 65 frames come to about 4.08 s, just past the four-second mark.
  f.frames(60 * 1 + 5);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_EQ(OxTime::Singleton().timeDictionary.size(), 0u);
  EXPECT_EQ(OxTime::Singleton().flashDictionary.size(), 0u);
  const int barsThen = bars->bars, ticksThen = bars->ticks;
  // Two more seconds are enough for several bars and ticks, so unchanged counts show that nothing
  // was left to fire.
  f.frames(120);
  EXPECT_EQ(bars->bars, barsThen);
  EXPECT_EQ(bars->ticks, ticksThen);
}

// The free booster's reward: one of the five in-level boosters, each a fifth of the time, one
// added per reward.
TEST(FreeBoost, ARewardAddsOneOfTheFiveBoostersEachAFifthOfTheTime) {
  Fixture f;
  f.engine.createObject("CoreData")->addComponent<CoreData>();
  auto* offer = f.engine.createObject("FreeBoost")->addComponent<NFreeboost>();
  constexpr int kRewards = 5000;
  std::map<int, int> won;
  for (int k = 0; k < kRewards; ++k) {
    // Called directly, with no ad in between, so only the draw and the payout are measured.
    offer->GetBoostReward();
    ++won[offer->wonBoost];
  }
  int total = 0;
  for (BOOSTER_TYPE kind : Booster::kInLevel) {
    const int n = Booster::Count(kind);
    total += n;
    // The expected count is 1000 with a standard deviation of about 28 (the root of 5000 × 0.2 ×
    // 0.8), so 120 allows over four deviations and still catches a skewed draw.
    EXPECT_NEAR(n, kRewards / 5.0, 120) << enumName(kind);
  }
  EXPECT_EQ(total, kRewards);
  EXPECT_EQ(won.size(), 5u);
  // The winning numbers run from 1 to 5. Zero has to stay out of the draw, because wonBoost is 0
  // when nothing was won.
  EXPECT_EQ(won.begin()->first, 1);
  EXPECT_EQ(won.rbegin()->first, 5);
}

TEST(AdManager, TheThirdNetworkHoldsAnOfferedInterstitialAndForgetsItOnceStarted) {
  Fixture f;
  tc::LogCapture log;
  ExtraAdsSettings* x = ExtraAdsSettings::instance.get();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(f.extra->loads, std::vector<AdFormat>{AdFormat::Interstitial});
  EXPECT_FALSE(x->Show());
  f.extra->setReady(AdFormat::Interstitial);
  f.frames(1);
  EXPECT_TRUE(x->available);
  EXPECT_TRUE(x->Show());
  // The offer is forgotten as soon as the show starts, not when it closes, so the same ad cannot
  // be started twice.
  EXPECT_FALSE(x->available);
  f.extra->end(AdResult::Skipped);
  EXPECT_TRUE(log.contains("interstitial closed with result: skippedand message: "));
  // Closing asks for the next interstitial, even after a skip.
  EXPECT_EQ(f.extra->loads.back(), AdFormat::Interstitial);
  // Calls the network's callback by hand to play a failed load, which has to reach the log with
  // its message.
  f.extra->onLoadFailed(AdFormat::Interstitial, "no fill");
  EXPECT_TRUE(log.contains("OnRequestError: no fill"));
}

// The watch button with no video loaded: nothing is shown, nothing given, and the offer says so.
TEST(FreeBoost, WatchingWithNoVideoReadyGivesNothingAndSaysSo) {
  Fixture f;
  f.engine.createObject("CoreData")->addComponent<CoreData>();
  auto* offer = f.engine.createObject("FreeBoost")->addComponent<NFreeboost>();
  auto* text = f.engine.createObject("TextBoost")->addComponent<tc::Text>();
  // Set before the button is pressed, because the offer writes its "no video" message into this
  // text.
  offer->textBoost = text;
  offer->ShowAdsReward();
  EXPECT_TRUE(f.video->shows.empty());
  EXPECT_EQ(offer->wonBoost, 0);
  EXPECT_NE(text->text.find("No video right now"), std::string::npos);
  // A request that shows nothing still leaves a record, with the reason it failed.
  EXPECT_EQ(f.manager->records.back().reason, "not ready");
  for (BOOSTER_TYPE kind : Booster::kInLevel) EXPECT_EQ(Booster::Count(kind), 0);
}
