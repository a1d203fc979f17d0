/*
 * Drives an Engine through HeadlessBackend and checks that updates, fixed ticks, sound and
 * coroutine waits all advance by counted frames of 1/60 s. Small components placed by a scene
 * write into counters that the test owns. A run goes on until its frame limit or the game's quit
 * and then gives the components their quit hook, while step() advances a single frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tc/coroutine.h"
#include "tc/engine.h"
#include "tc/headless/headless_backend.h"

namespace tc {
namespace {

struct HookCounter : Component {
  int* updates;
  int* fixedTicks;
  int* quits;
  int quitAfter = 0;  // 0: never asks to quit
  HookCounter(int* u, int* f, int* q) : updates(u), fixedTicks(f), quits(q) {}
  void update() override {
    ++*updates;
    // Quits from inside an update. That frame still counts, so with quitAfter = 37 the run returns
    // 37.
    if (quitAfter > 0 && *updates == quitAfter) engine().quit();
  }
  void fixedUpdate() override { ++*fixedTicks; }
  void onApplicationQuit() override { ++*quits; }
};

// The scene function captures this and fills counter. loadSceneNow runs it before the constructor
// ends, so a test may use counter straight away.
struct Fixture {
  Engine engine;
  int updates = 0, fixedTicks = 0, quits = 0;
  HookCounter* counter = nullptr;
  Fixture() {
    engine.registerScene("Counting", [this](Engine& e) {
      counter = e.createObject("Counter")->addComponent<HookCounter>(&updates, &fixedTicks, &quits);
    });
    engine.loadSceneNow("Counting");
  }
};

TEST(HeadlessBackend, RunsExactlyTheFramesAskedForOnAFixedStep) {
  Fixture f;
  HeadlessBackend backend(f.engine);
  EXPECT_EQ(backend.run(600), 600);
  EXPECT_EQ(f.updates, 600);
  EXPECT_EQ(f.engine.time().frameCount, 600);
  // 600 steps of 1/60 s are 10 s: 500 fixed ticks of 0.02 s (give or take the last one's rounding).
  EXPECT_NEAR(f.engine.time().unscaledTime, 10.0, 1e-4);
  EXPECT_NEAR(f.fixedTicks, 500, 1);
  EXPECT_EQ(f.quits, 1);  // the run ends the program properly
}

TEST(HeadlessBackend, StopsWhenTheGameQuits) {
  Fixture f;
  f.counter->quitAfter = 37;
  HeadlessBackend backend(f.engine);
  EXPECT_EQ(backend.run(0), 37);  // no frame limit: the game's quit ends it
  EXPECT_EQ(f.updates, 37);
  EXPECT_EQ(f.quits, 1);
}

TEST(HeadlessBackend, SoundAdvancesSilentlyWithTheFrames) {
  Fixture f;
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(static_cast<size_t>(kAudioRate) * 2 * 2, 0.25f);  // 2 s of stereo
  auto shortClip = std::make_shared<AudioClip>();
  shortClip->samples.assign(static_cast<size_t>(kAudioRate / 4) * 2, 0.25f);  // 0.25 s
  VoiceId v = f.engine.mixer().play(clip, {});
  VoiceId s = f.engine.mixer().play(shortClip, {});

  HeadlessBackend backend(f.engine);
  // At 800 sample frames a step, the 0.25 s clip is used up after 15 steps, while the 2 s clip is
  // a quarter through after 30.
  for (int i = 0; i < 30; ++i) backend.step();
  ASSERT_TRUE(f.engine.mixer().position(v).has_value());
  EXPECT_NEAR(*f.engine.mixer().position(v), 0.5, 1e-6);  // 30 x 800 frames = 0.5 s exactly
  EXPECT_FALSE(f.engine.mixer().isPlaying(s));            // a short clip ends on time
}

struct Waiter : Component {
  int* resumed;
  explicit Waiter(int* r) : resumed(r) {}
  void start() override { startCoroutine(waitTwoSeconds()); }
  Task waitTwoSeconds() {
    co_await wait::seconds(2.0f);
    ++*resumed;
  }
};

TEST(HeadlessBackend, ScaledWaitsFollowTheFixedClock) {
  Engine engine;
  int resumed = 0;
  engine.registerScene("Wait", [&](Engine& e) { e.createObject("W")->addComponent<Waiter>(&resumed); });
  engine.loadSceneNow("Wait");
  HeadlessBackend backend(engine);
  // Two seconds fall on frame 120. Checking at 118 and 122 keeps float rounding at that boundary
  // from deciding the result.
  backend.run(118);  // 1.967 s
  EXPECT_EQ(resumed, 0);
  backend.run(4);  // past 2 s
  EXPECT_EQ(resumed, 1);
}

}  // namespace
}  // namespace tc
