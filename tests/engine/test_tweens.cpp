/*
 * Steps an engine through simulated time with runFor and checks what its tweens have done to
 * objects and callbacks at chosen moments. A test configures a tween through chained calls, runs
 * part of its duration or past its end, then reads a transform or a counter. Engines are local to
 * their test, so no clock, object or tween carries over. Positions read midway get a tolerance
 * slightly above one frame's travel.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tc/engine.h"

using namespace tc;

namespace {
// One step at 60 per second, used as the slack on callback times: a callback can only run on a
// step, not at the exact moment it is due.
constexpr float kDt = 1.0f / 60;

TEST(Tweens, EaseCurvesStartAtZeroAndEndAtOne) {
  for (std::string_view name : {"linear", "easeOutBack", "easeInOutCirc", "easeOutBounce", "easeInQuad", "easeOutExpo",
                                "easeInOutElastic", "spring", "easeInOutSine"}) {
    auto e = easeFromName(name);
    ASSERT_TRUE(e) << name;
    EXPECT_NEAR(evaluateEase(*e, 0), 0, 1e-5) << name;
    EXPECT_NEAR(evaluateEase(*e, 1), 1, 1e-5) << name;
  }
  EXPECT_FALSE(easeFromName("noSuchEase"));
  EXPECT_GT(evaluateEase(Ease::EaseOutBack, 0.7f), 1.0f) << "easeOutBack overshoots";
  EXPECT_NEAR(evaluateEase(Ease::Linear, 0.25f), 0.25f, 1e-6);
}

TEST(Tweens, MoveTakesItsDurationAfterItsDelayWithCallbacks) {
  Engine e;
  GameObject* go = e.createObject("piece");
  int started = 0, completed = 0;
  double startedAt = -1, completedAt = -1;
  e.tweens()
      .moveTo(go, {3, 0, 0})
      .time(0.5f)
      .delay(0.25f)
      .ease(Ease::Linear)
      .onStart([&] {
        ++started;
        startedAt = e.time().time;
      })
      .onComplete([&] {
        ++completed;
        completedAt = e.time().time;
      });
  e.runFor(0.2f);
  EXPECT_EQ(started, 0);
  EXPECT_FLOAT_EQ(go->transform().position().x, 0);
  e.runFor(0.3f);  // t = 0.5: a quarter second into the move
  EXPECT_EQ(started, 1);
  EXPECT_NEAR(startedAt, 0.25, kDt);
  // A quarter second of a half second move covers half of the 3 units, 1.5. One frame travels 0.1,
  // just inside the 0.11 allowed.
  EXPECT_NEAR(go->transform().position().x, 1.5f, 0.11f);
  e.runFor(0.3f);
  EXPECT_EQ(completed, 1);
  EXPECT_NEAR(completedAt, 0.75, kDt);
  EXPECT_FLOAT_EQ(go->transform().position().x, 3);
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(Tweens, PingPongAndLoopKeepGoing) {
  Engine e;
  GameObject* a = e.createObject("a");
  GameObject* b = e.createObject("b");
  int done = 0;
  e.tweens().moveTo(a, {1, 0, 0}).time(0.5f).ease(Ease::Linear).loop(LoopType::PingPong).onComplete([&] { ++done; });
  e.tweens().scaleTo(b, {2, 2, 1}).time(0.5f).ease(Ease::Linear).loop(LoopType::Loop);
  e.runFor(0.75f);  // ping-pong: half way back; loop: half way again
  EXPECT_NEAR(a->transform().position().x, 0.5f, 0.05f);
  EXPECT_NEAR(b->transform().localScale().x, 1.5f, 0.05f);
  // Reaches t = 1.0, where the ping-pong is home again. The loop's scale is not checked here,
  // since around its restart it can read close to 1 or to 2.
  e.runFor(0.25f);
  EXPECT_NEAR(a->transform().position().x, 0.0f, 0.05f);
  EXPECT_EQ(done, 0) << "a looping tween never completes";
  EXPECT_EQ(e.tweens().count(), 2u);
}

TEST(Tweens, StopByNameAndEndWithTheirObject) {
  Engine e;
  GameObject* a = e.createObject("a");
  GameObject* b = e.createObject("b");
  int completed = 0;
  e.tweens().moveTo(a, {5, 0, 0}).time(1).named("wiggle").onComplete([&] { ++completed; });
  e.tweens().rotateTo(a, 90).time(1).named("spin");
  e.tweens().moveTo(b, {5, 0, 0}).time(1).named("wiggle");
  e.runFor(0.1f);
  // Name and object together select the tween: b has a "wiggle" of its own and a is also spinning,
  // and both must go on.
  e.tweens().stopByName("wiggle", a);
  EXPECT_TRUE(e.tweens().isTweening(b));
  e.destroy(b);
  e.runFor(1.2f);
  EXPECT_EQ(completed, 0);
  EXPECT_NEAR(a->transform().localEulerZ(), 90, 1e-3);
  EXPECT_LT(a->transform().position().x, 5);
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(Tweens, AnEndedTweenLetsGoOfItsCallbacksAndTheNextStartsAfresh) {
  Engine e;
  GameObject* go = e.createObject("piece");
  auto held = std::make_shared<int>(0);
  e.tweens().moveTo(go, {1, 0, 0}).time(0.1f).delay(0.05f).onComplete([held] { ++*held; });
  // One reference is the test's own, the other is the copy the callback captured, so setting up
  // the tween has left no further copies.
  EXPECT_EQ(held.use_count(), 2);
  e.runFor(0.2f);
  EXPECT_EQ(*held, 1);
  EXPECT_EQ(held.use_count(), 1) << "what a callback holds goes with its tween";
  // The ended tween's record serves the next ones: none of its move, delay or callbacks stays.
  int scaled = 0;
  e.tweens().scaleTo(go, {2, 2, 1}).time(0.1f).onComplete([&] { ++scaled; });
  // Long enough for this 0.1 s tween alone. If the earlier delay of 0.05 s were still in force, it
  // would need 0.15 s and the check would fail.
  e.runFor(0.12f);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(go->transform().localScale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(go->transform().position(), (Vec3{1, 0, 0}));
  e.tweens().movePath(go, {{1, 1, 0}, {2, 1, 0}}).time(0.1f).curved(false);
  e.runFor(0.12f);
  EXPECT_EQ(go->transform().position(), (Vec3{2, 1, 0}));
  EXPECT_EQ(*held, 1);
}

TEST(Tweens, PathPassesThroughEveryWayPoint) {
  Engine e;
  GameObject* go = e.createObject("p");
  std::vector<Vec3> pts{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  // Linear easing on straight segments makes distance proportional to time, so the corners fall at
  // thirds of the second. One frame covers 0.05 units, within the 0.06 allowed.
  e.tweens().movePath(go, pts).time(1).ease(Ease::Linear).curved(false);
  // Three unit segments from the origin: each a third of the time.
  e.runFor(1.0f / 3);
  EXPECT_NEAR(go->transform().position().x, 0, 0.06f);
  EXPECT_NEAR(go->transform().position().y, 1, 0.06f);
  e.runFor(1.0f / 3);
  EXPECT_NEAR(go->transform().position().x, 1, 0.06f);
  EXPECT_NEAR(go->transform().position().y, 1, 0.06f);
  e.runFor(0.4f);
  EXPECT_EQ(go->transform().position(), (Vec3{1, 0, 0}));
}

// A shake added to a screen must not move the board's generator: a seed plays the same game
// whatever the screens animate.
TEST(Tweens, AShakeLeavesTheGamesGeneratorAlone) {
  Engine plain, shaken;
  GameObject* go = shaken.createObject("s");
  for (int k = 0; k < 3; ++k) shaken.tweens().shake(go, {0.3f, 0.3f, 0}).time(0.2f);
  shaken.runFor(0.3f);
  plain.runFor(0.3f);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(plain.random().nextU32(), shaken.random().nextU32()) << k;
}

TEST(Tweens, ShakeReturnsHomeAndRealtimeRunsAtScaleZero) {
  Engine e;
  GameObject* go = e.createObject("s");
  // A home away from the origin tells a return to the starting place from a reset to zero.
  go->transform().setLocalPosition({2, 2, 0});
  e.tweens().shake(go, {0.3f, 0.3f, 0}).time(0.5f);
  e.runFor(0.1f);
  EXPECT_NE(go->transform().localPosition(), (Vec3{2, 2, 0}));
  e.runFor(0.5f);
  EXPECT_EQ(go->transform().localPosition(), (Vec3{2, 2, 0}));

  e.time().timeScale = 0;
  float v = 0;
  // A value tween needs no object; its callback receives the number. Running in real time, it
  // reaches 10 while the zero time scale holds its twin below at 0.
  e.tweens().value(nullptr, 0, 10, [&](float x) { v = x; }).time(0.5f).ease(Ease::Linear).realtime();
  float frozen = 0;
  e.tweens().value(nullptr, 0, 10, [&](float x) { frozen = x; }).time(0.5f).ease(Ease::Linear);
  e.runFor(0.6f);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_FLOAT_EQ(frozen, 0);
}

}  // namespace
