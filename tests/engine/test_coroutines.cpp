/*
 * The tests check when coroutine sequences start, wait, resume and end. Each one builds its own
 * engine, starts a Task on a component and calls frame by hand, so waits can be counted in frames.
 * Task bodies report through references to the test's locals, and objects living in a coroutine's
 * frame show by their destructors when that frame is torn down. Several tests end by asking the
 * scheduler for a count of zero, which shows that no sequence is left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tc/engine.h"
#include "tc/scheduler.h"

using namespace tc;

namespace {

// Sixty of these steps make one second of unscaled time.
constexpr float kDt = 1.0f / 60;

struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
};

// Marks its destruction so a test can see a coroutine frame was torn down.
struct Sentinel {
  // Must point to something that outlives the coroutine frame, as the destructor writes through
  // it.
  bool* flag;
  ~Sentinel() { *flag = true; }
};

// The coroutine frame keeps references, not copies, so log and e must live until the last step has
// run.
Task waitFrames(std::vector<std::string>& log, Engine& e) {
  log.push_back("start@" + std::to_string(e.time().frameCount));
  co_await wait::nextFrame();
  log.push_back("next@" + std::to_string(e.time().frameCount));
  co_await wait::nextFrame();
  log.push_back("next@" + std::to_string(e.time().frameCount));
}

TEST(Coroutines, RunsToFirstWaitAtOnceThenOneStepPerFrame) {
  Engine e;
  std::vector<std::string> log;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  e.frame(kDt);  // frame 1
  // The body runs inside this call up to its first wait, so its first entry carries the current
  // frame number, 1.
  c->startCoroutine(waitFrames(log, e));
  EXPECT_EQ(log, (std::vector<std::string>{"start@1"}));
  e.frame(kDt);
  e.frame(kDt);
  // The sequence ended in the frame before; this one shows that nothing more is logged.
  e.frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"start@1", "next@2", "next@3"}));
  EXPECT_EQ(e.scheduler().count(), 0u);
}

Task waitSeconds(float s, double& resumedAt, Engine& e) {
  co_await wait::seconds(s);
  resumedAt = e.time().time;
}

TEST(Coroutines, SecondsFollowScaledTimeAndStandStillAtScaleZero) {
  struct Case {
    float scale;
    float wait;
    int frames;
    bool resumed;
  };
  // At scale 1, 29 frames give 0.483 s, short of 0.5, and 31 leave one spare for rounding. At
  // scale 2, 16 frames give 0.533 s. At scale 0, ten seconds' worth of frames add nothing.
  const Case cases[] = {
      {1.0f, 0.5f, 29, false},
      {1.0f, 0.5f, 31, true},    // 0.5 s is 30 frames at 60 fps
      {2.0f, 0.5f, 16, true},    // twice as fast
      {0.0f, 0.1f, 600, false},  // frozen
  };
  for (const auto& k : cases) {
    Engine e;
    e.time().timeScale = k.scale;
    auto* c = e.createObject("o")->addComponent<Recorder>();
    // Stays negative until the wait ends, which is how the check below tells whether the sequence
    // resumed.
    double at = -1;
    c->startCoroutine(waitSeconds(k.wait, at, e));
    for (int i = 0; i < k.frames; ++i) e.frame(kDt);
    EXPECT_EQ(at >= 0, k.resumed) << "scale " << k.scale << " frames " << k.frames;
    if (k.resumed) {
      // A wait may end late by part of a frame but not early; the small margin covers rounding in
      // the summed time.
      EXPECT_GE(at + 1e-6, k.wait);
    }
  }
}

TEST(Coroutines, RealtimeWaitIgnoresTimeScale) {
  Engine e;
  e.time().timeScale = 0;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  bool done = false;
  // The lambda takes its data as parameters because the closure is gone after this statement,
  // while the coroutine frame lives on. Parameters are kept in that frame; captures would dangle.
  c->startCoroutine([](bool& d) -> Task {
    co_await wait::secondsRealtime(0.25f);
    d = true;
  }(done));
  // 14 frames are 0.233 s, short of 0.25; the two further frames pass it with one to spare.
  for (int i = 0; i < 14; ++i) e.frame(kDt);
  EXPECT_FALSE(done);
  for (int i = 0; i < 2; ++i) e.frame(kDt);
  EXPECT_TRUE(done);
}

TEST(Coroutines, UntilIsCheckedEachFrameFromTheNextOne) {
  Engine e;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  int counter = 0, checks = 0;
  bool done = false;
  c->startCoroutine([](int& n, int& checks, bool& d) -> Task {
    // Capturing by reference works here because n and checks belong to the coroutine's frame,
    // which lasts as long as the wait.
    co_await wait::until([&] {
      ++checks;
      return n == 0;
    });
    d = true;
  }(counter, checks, done));
  // Already true when started, but a wait always takes at least one frame.
  EXPECT_FALSE(done);
  // Makes the condition false again before its first check, so a result remembered from the start
  // would show up as an early resume.
  counter = 2;
  e.frame(kDt);
  EXPECT_FALSE(done);
  counter = 0;
  e.frame(kDt);
  EXPECT_TRUE(done);
  // One check in each of the two frames, and none at the start.
  EXPECT_EQ(checks, 2);
}

Task inner(std::vector<std::string>& log) {
  log.push_back("inner-a");
  co_await wait::nextFrame();
  log.push_back("inner-b");
}
Task outer(std::vector<std::string>& log) {
  log.push_back("outer-a");
  // The inner sequence starts at once, and when it ends the caller goes on in the same frame, with
  // no extra frame between inner-b and outer-b.
  co_await inner(log);
  log.push_back("outer-b");
  co_await wait::nextFrame();
  log.push_back("outer-c");
}

TEST(Coroutines, NestedSequenceResumesItsCaller) {
  Engine e;
  std::vector<std::string> log;
  e.createObject("o")->addComponent<Recorder>()->startCoroutine(outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer-a", "inner-a"}));
  e.frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"outer-a", "inner-a", "inner-b", "outer-b"}));
  e.frame(kDt);
  EXPECT_EQ(log.back(), "outer-c");
}

Task guarded(bool& torn, int& steps) {
  Sentinel s{&torn};
  // It has no end of its own, so the Sentinel's flag can be set only by tearing the frame down.
  for (;;) {
    ++steps;
    co_await wait::nextFrame();
  }
}
Task nestedGuarded(bool& outerTorn, bool& innerTorn, int& steps) {
  Sentinel s{&outerTorn};
  // The outer frame is suspended on the inner one, so ending the sequence has to destroy both.
  co_await guarded(innerTorn, steps);
}

TEST(Coroutines, EndWithTheirObjectIncludingNestedFrames) {
  Engine e;
  GameObject* go = e.createObject("o");
  auto* c = go->addComponent<Recorder>();
  bool outerTorn = false, innerTorn = false;
  int steps = 0;
  c->startCoroutine(nestedGuarded(outerTorn, innerTorn, steps));
  e.frame(kDt);
  e.frame(kDt);
  // One step at the start and one in each of the two frames.
  EXPECT_EQ(steps, 3);
  e.destroy(go);
  // Destruction is deferred: the sequence still runs in this frame.
  e.frame(kDt);
  EXPECT_TRUE(outerTorn);
  EXPECT_TRUE(innerTorn);
  // Taken after the frame that carries out the destruction, so a step made in that frame does not
  // count against the check.
  int before = steps;
  e.frame(kDt);
  EXPECT_EQ(steps, before);
  EXPECT_EQ(e.scheduler().count(), 0u);
}

TEST(Coroutines, StopAndDeactivationEndThem) {
  Engine e;
  GameObject* go = e.createObject("o");
  auto* c = go->addComponent<Recorder>();
  bool torn1 = false, torn2 = false;
  int s1 = 0, s2 = 0;
  CoroutineId id = c->startCoroutine(guarded(torn1, s1));
  c->startCoroutine(guarded(torn2, s2));
  // Stopping by id ends only that sequence, and tears its frame down before the call returns.
  c->stopCoroutine(id);
  EXPECT_TRUE(torn1);
  EXPECT_FALSE(torn2);
  // Deactivation ends what is left at once, with no frame run in between.
  go->setActive(false);
  EXPECT_TRUE(torn2);
  // An inactive object can not start one.
  EXPECT_EQ(c->startCoroutine(guarded(torn1, s1)), 0u);
}

TEST(Coroutines, CoroutineMayStopItself) {
  Engine e;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  int after = 0;
  c->startCoroutine([](Recorder* self, int& after) -> Task {
    co_await wait::nextFrame();
    // A running coroutine can't be destroyed from within, so the body goes on to its next wait and
    // is ended there; the increment after it is never reached.
    self->stopAllCoroutines();
    co_await wait::nextFrame();
    ++after;
  }(c, after));
  for (int i = 0; i < 4; ++i) e.frame(kDt);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(e.scheduler().count(), 0u);
}

// Runs `fn` when its frame is torn down.
struct OnTeardown {
  std::function<void()> fn;
  ~OnTeardown() { fn(); }
};
Task heldUntilStopped(std::function<void()> fn) {
  OnTeardown t{std::move(fn)};
  // The wait is far longer than any test runs, so fn is called when the sequence is stopped.
  co_await wait::seconds(1e6f);
}
Task countNextFrame(int& n) {
  co_await wait::nextFrame();
  ++n;
}
// A bigger frame than countNextFrame's, so frames of several sizes come and go.
Task countAfterFrames(int frames, int& n) {
  // Used again after the waits, so the array must be kept in the coroutine frame, and volatile
  // stops it being optimised away. It is all zeros, so the sum below adds just 1.
  volatile char room[512] = {};
  for (int i = 0; i < frames; ++i) co_await wait::nextFrame();
  n += 1 + room[0];
}

TEST(Coroutines, EndedOnesMakeWayForNewOnesThatStartClean) {
  // Records and frames of ended sequences are used again: a new one must wait for what it asks,
  // never for what the last one waited on.
  Engine e;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  bool never = false;
  int resumed = 0, later = 0;
  for (int round = 0; round < 600; ++round) {
    // Waits on a condition that is never true and is stopped at once. If the next sequence
    // inherited that wait, resumed would fall short of 600.
    CoroutineId stuck = c->startCoroutine([](bool& b) -> Task { co_await wait::until([&b] { return b; }); }(never));
    c->stopCoroutine(stuck);
    c->startCoroutine(countNextFrame(resumed));
    // Rounds 0, 3 and so on up to 597 make 200 of these, each living across two frames.
    if (round % 3 == 0) c->startCoroutine(countAfterFrames(2, later));
    e.frame(kDt);
  }
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(resumed, 600);
  EXPECT_EQ(later, 200);
  EXPECT_EQ(e.scheduler().count(), 0u);
}

TEST(Coroutines, AFrameTornDownMayStopAndStartOthers) {
  Engine e;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  bool otherTorn = false;
  int otherSteps = 0, started = 0;
  CoroutineId other = 0;
  // The callback holds other by reference because that id is assigned only afterwards; it is read
  // when the frame is torn down.
  CoroutineId first = c->startCoroutine(heldUntilStopped([&] {
    c->stopCoroutine(other);
    c->startCoroutine(countNextFrame(started));
  }));
  other = c->startCoroutine(guarded(otherTorn, otherSteps));
  e.frame(kDt);
  // The teardown calls back into the scheduler, stopping one sequence and starting another while
  // this stop is still under way.
  c->stopCoroutine(first);
  EXPECT_TRUE(otherTorn);
  EXPECT_FALSE(e.scheduler().isRunning(other));
  e.frame(kDt);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(e.scheduler().count(), 0u);
}

TEST(Coroutines, FixedTickWaitResumesAfterTheNextTick) {
  Engine e;
  auto* c = e.createObject("o")->addComponent<Recorder>();
  int64_t tickSeen = -1;
  c->startCoroutine([](Engine& e, int64_t& t) -> Task {
    co_await wait::nextFixedTick();
    t = e.time().fixedTickCount;
  }(e, tickSeen));
  e.frame(0.01f);  // no tick yet (0.02 s per tick)
  EXPECT_EQ(tickSeen, -1);
  // The total of 0.021 s passes one tick of 0.02 s, so the wait ends after tick 1 in this same
  // frame.
  e.frame(0.011f);
  EXPECT_EQ(tickSeen, 1);
}

}  // namespace
