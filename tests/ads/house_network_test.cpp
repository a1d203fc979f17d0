// The house network on a real engine: loads that take a moment or come back empty, and its cards
// on screen, counted down on real time and closed through the pointer as a player would.
#include <gtest/gtest.h>

#include <optional>

#include "app.h"
#include "house_ad_network.h"
#include "house_ad_view.h"
#include "options.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/ui.h"

using ads::AdFormat;
using ads::AdResult;
using ads::HouseAdNetwork;
using ads::HouseAdOptions;

namespace {

// An engine without a window whose configuration comes from the app's own options, so the cards
// find their art. The missing-art test builds a bare engine instead.
std::unique_ptr<tc::Engine> makeEngine() {
  tc::AppOptions o;
  o.headless = true;
  tc::EngineConfig cfg = tc::makeEngineConfig(o);
  cfg.dataDir.clear();
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  e->createObject("Main Camera")->addComponent<tc::Camera>();
  return e;
}

void frames(tc::Engine& e, int n) {
  for (int k = 0; k < n; ++k) {
    e.frame(1.0f / 60);
  }
}

// Nothing in these tests ticks the network by itself, so loading needs this helper. Once a card is
// up, frames() is enough, because the card counts down with the engine's frames.
void tick(tc::Engine& e, HouseAdNetwork& net, int n) {
  for (int k = 0; k < n; ++k) {
    e.frame(1.0f / 60);
    net.tick(1.0f / 60);
  }
}

// Gives null when no ad is up, when the card has no such child and when the child is hidden, so a
// hidden button and a missing one look the same to a test.
tc::GameObject* shown(tc::Engine& e, const char* name) {
  tc::GameObject* ad = e.find(ads::HouseAdView::kObjectName);
  tc::GameObject* g = ad ? ad->transform().find(name) : nullptr;
  return g && g->activeInHierarchy() ? g : nullptr;
}

std::string text(tc::Engine& e, const char* name) {
  tc::GameObject* g = shown(e, name);
  tc::Text* t = g ? g->getComponent<tc::Text>() : nullptr;
  // "(none)" tells a missing or hidden label from one whose text is empty.
  return t ? t->text : "(none)";
}

// A press and release at the centre of the object, through the pointer.
void pressAt(tc::Engine& e, tc::GameObject* g) {
  // A failed assertion leaves only this helper, not the calling test, which then fails on its own
  // check of the result.
  ASSERT_NE(g, nullptr);
  const tc::Vec2 at = e.worldToScreen(g->transform().position());
  e.input().press(at);
  // Press and release fall in separate frames, so the engine sees the pointer go down before it
  // comes up.
  e.frame(1.0f / 60);
  e.input().release(at);
  e.frame(1.0f / 60);
}

// A network with an ad of `format` loaded.
std::unique_ptr<HouseAdNetwork> loaded(tc::Engine& e, AdFormat format) {
  HouseAdOptions o;
  o.noFillChance = 0;
  auto net = std::make_unique<HouseAdNetwork>(e, "house", o);
  net->load(format);
  // Sixty frames are one second, enough for a load with the default delay.
  tick(e, *net, 60);
  return net;
}

}  // namespace

TEST(HouseNetwork, ALoadTakesAMomentAndCanComeBackEmpty) {
  struct Case {
    AdFormat format;
    double noFill;
    bool ready;
    const char* why;
  };
  const Case cases[] = {{AdFormat::Interstitial, 0, true, ""},
                        {AdFormat::Rewarded, 0, true, ""},
                        {AdFormat::Rewarded, 1, false, "no fill"},
                        {AdFormat::Banner, 0, false, "the house network has no banner format"}};
  for (const Case& c : cases) {
    auto e = makeEngine();
    HouseAdOptions o;
    o.noFillChance = c.noFill;
    o.loadSeconds = 0.5f;
    HouseAdNetwork net(*e, "house", o);
    std::string failure;
    net.onLoadFailed = [&](AdFormat, const std::string& why) { failure = why; };
    net.load(c.format);
    // Twenty frames are 0.33 s, short of the 0.5 s load; the next twenty reach 0.67 s, when it
    // must have either filled or failed.
    tick(*e, net, 20);
    EXPECT_FALSE(net.ready(c.format));
    tick(*e, net, 20);
    EXPECT_EQ(net.ready(c.format), c.ready) << ads::formatName(c.format);
    EXPECT_EQ(failure, c.why);
    // show() must agree with ready() and refuse a format that didn't load.
    EXPECT_EQ(net.show(c.format, nullptr), c.ready);
  }
}

TEST(HouseNetwork, ACardWhoseArtIsMissingNeverFills) {
  tc::Engine e;  // no resource folders at all
  HouseAdOptions o;
  // With empty loads ruled out, the missing art is what is left to make this load fail.
  o.noFillChance = 0;
  HouseAdNetwork net(e, "house", o);
  std::string failure;
  net.onLoadFailed = [&](AdFormat, const std::string& why) { failure = why; };
  net.load(AdFormat::Interstitial);
  tick(e, net, 60);
  EXPECT_FALSE(net.ready(AdFormat::Interstitial));
  EXPECT_NE(failure.find("is missing"), std::string::npos) << failure;
}

TEST(HouseNetwork, AnInterstitialCanBeClosedAfterTwoSeconds) {
  auto e = makeEngine();
  auto owned = loaded(*e, AdFormat::Interstitial);
  HouseAdNetwork& net = *owned;
  // Stays empty until the callback runs, which keeps "no answer yet" apart from any result.
  std::optional<AdResult> result;
  ASSERT_TRUE(net.show(AdFormat::Interstitial, [&](AdResult r) { result = r; }));
  EXPECT_FALSE(net.show(AdFormat::Interstitial, nullptr));  // one at a time
  frames(*e, 2);
  EXPECT_EQ(shown(*e, "AdCloseButton"), nullptr);
  // The number is the time left, rounded up: 1.97 s after two frames reads 2, and 0.97 s after 62
  // frames reads 1. At 124 frames, 2.07 s, the close button is there.
  EXPECT_EQ(text(*e, "Countdown"), "2");
  EXPECT_NE(text(*e, "Headline"), "(none)");
  frames(*e, 60);
  EXPECT_EQ(text(*e, "Countdown"), "1");
  EXPECT_EQ(shown(*e, "AdCloseButton"), nullptr);
  frames(*e, 62);
  pressAt(*e, shown(*e, "AdCloseButton"));
  EXPECT_EQ(result, AdResult::Finished);
  EXPECT_FALSE(net.showing());
  frames(*e, 1);
  EXPECT_EQ(e->find(ads::HouseAdView::kObjectName), nullptr);
}

TEST(HouseNetwork, ARewardedVideoCountsDownOnRealTimeAndPaysOnlyAtTheEnd) {
  for (AdResult wanted : {AdResult::Finished, AdResult::Skipped}) {
    auto e = makeEngine();
    auto owned = loaded(*e, AdFormat::Rewarded);
    HouseAdNetwork& net = *owned;
    std::optional<AdResult> result;
    ASSERT_TRUE(net.show(AdFormat::Rewarded, [&](AdResult r) { result = r; }));
    e->time().timeScale = 0;  // as the video network holds it
    frames(*e, 2);
    // Rounded up as well: 4.97 s left reads 5, and 2.97 s left after 122 frames reads 3, although
    // the game's own clock stands still.
    EXPECT_EQ(text(*e, "Countdown"), "Reward in 5");
    EXPECT_NE(shown(*e, "AdSkipButton"), nullptr);
    EXPECT_EQ(shown(*e, "AdCloseButton"), nullptr);
    frames(*e, 120);
    EXPECT_EQ(text(*e, "Countdown"), "Reward in 3");
    if (wanted == AdResult::Skipped) {
      pressAt(*e, shown(*e, "AdSkipButton"));
      EXPECT_EQ(result, AdResult::Skipped);
      continue;
    }
    // 307 frames in all, 5.12 s, just past the five-second video.
    frames(*e, 185);
    EXPECT_EQ(text(*e, "Countdown"), "Reward earned!");
    EXPECT_EQ(shown(*e, "AdSkipButton"), nullptr);
    // Reaching the end pays nothing by itself; the result arrives when the player presses the
    // close button.
    EXPECT_FALSE(result.has_value());
    pressAt(*e, shown(*e, "AdCloseButton"));
    EXPECT_EQ(result, AdResult::Finished);
  }
}
