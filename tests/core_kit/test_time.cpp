/*
 * Checks how callbacks driven by time behave: timers, blinkers, the spaces they run in and the
 * delegates that identify them. Most tests build an engine, register probe methods through OxTime,
 * step frames of 0.125 s and compare call counts or a shared log with figures worked out by hand.
 * One rule runs through those figures: a callback registered between passes misses the next pass,
 * so n frames give it n - 1 advances. The registry is a singleton, but an engine built after the
 * last one has ended finds it empty, which keeps table cases independent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core_kit/ox_time.h"
#include "kit_fixture.h"

using kit_test::frames;
using kit_test::Probe;
using Log = std::vector<std::string>;

namespace {

// Binary-exact frame time: gaps of 0.25 and 0.5 are whole numbers of frames.
constexpr float kDt = 0.125f;

// Timers and blinkers are kept in separate registries, so a blinker does not show up in this
// count, nor a timer in the next one.
size_t timerCount() { return OxTime::Singleton().timeDictionary.size(); }
size_t flashCount() { return OxTime::Singleton().flashDictionary.size(); }

// Calls the given step from inside its own firing.
struct Reentrant : Ox::LifeToken {
  std::function<void()> step;
  int fires = 0;
  void fire() {
    ++fires;
    if (step) step();
  }
  // Builds a new delegate per call. Equality goes by target and method, so calling this again from
  // inside step names the timer already registered rather than a second one.
  Ox::VoidDelegate d() { return Ox::VoidDelegate::bind(this, &Reentrant::fire); }
};

}  // namespace

TEST(Delegates, AreIdentifiedByTargetAndMethod) {
  Probe a("a"), b("b");
  auto lambda = Ox::VoidDelegate::from([] {});
  struct Case {
    const char* what;
    Ox::VoidDelegate x, y;
    bool equal;
  };
  const Case cases[] = {
      {"same object, same method", a.d(&Probe::tick), a.d(&Probe::tick), true},
      {"same object, other method", a.d(&Probe::tick), a.d(&Probe::tock), false},
      {"other object, same method", a.d(&Probe::tick), b.d(&Probe::tick), false},
      {"copies of one lambda", lambda, lambda, true},
      {"two lambdas made alike", Ox::VoidDelegate::from([] {}), Ox::VoidDelegate::from([] {}), false},
      {"two empty callbacks", {}, {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.x == c.y, c.equal) << c.what;
    // Hashes are compared for equal pairs alone, since unequal delegates may share a hash. Equal
    // ones must agree, or a lookup in a hashed container could miss an entry that is there.
    if (c.equal) {
      EXPECT_EQ(std::hash<Ox::VoidDelegate>{}(c.x), std::hash<Ox::VoidDelegate>{}(c.y)) << c.what;
    }
  }
}

// The delegate outlives its target here. Its second call must do nothing, so the log keeps the
// single entry from the call made while the probe existed.
TEST(Delegates, GoQuietOnceTheirObjectIsGone) {
  Log log;
  auto p = std::make_unique<Probe>("p", &log);
  Ox::VoidDelegate d = p->d(&Probe::tick);
  d();
  EXPECT_TRUE(d.alive());
  p.reset();
  EXPECT_FALSE(d.alive());
  d();  // must not touch the freed object
  EXPECT_EQ(log, (Log{"p.tick"}));
}

TEST(OxTimeTimers, FireByGapAndRepeatCount) {
  struct Case {
    float gap;
    int repeat;
    int fires;     // after 20 advances of 0.125 s
    bool expired;  // gone from the registry by then
  };
  // A gap of 0.5 s is four advances, so 20 advances hold five firings, and a count of 3 is used up
  // at advance 12. A gap of 0.3 s is first passed at 0.375 s, the third advance; dropping the
  // extra 0.075 s gives 20 / 3, rounded down to 6.
  const Case cases[] = {
      {0.5f, 1, 1, true},    // one-shot
      {0.5f, 3, 3, true},    // N fires N times
      {0.5f, 0, 5, false},   // until removed
      {0.5f, -2, 5, false},  // negative: until removed as well
      {0.0f, 3, 20, false},  // frame timer: every frame, the count ignored
      {0.3f, 0, 6, false},   // the overshoot is dropped: every third frame, not every 2.4
  };
  for (const auto& c : cases) {
    tc::Engine e;
    Probe p("p");
    OxTime::Add(p.d(&Probe::tick), c.gap, c.repeat);
    // Registered between passes: the next pass still walks the old snapshot.
    frames(e, 1, kDt);
    EXPECT_EQ(p.calls, 0) << "gap " << c.gap;
    frames(e, 20, kDt);
    EXPECT_EQ(p.calls, c.fires) << "gap " << c.gap << " repeat " << c.repeat;
    EXPECT_EQ(timerCount() == 0, c.expired) << "gap " << c.gap << " repeat " << c.repeat;
  }
}

TEST(OxTimeTimers, ReRegisteringRestartsTheOneTimerWithTheNewSettings) {
  tc::Engine e;
  Probe p("p");
  OxTime::Add(p.d(&Probe::tick), 0.25f, 5);
  frames(e, 2, kDt);  // one advance of 0.125 so far
  OxTime::Add(p.d(&Probe::tick), 1.0f, 1);
  EXPECT_EQ(timerCount(), 1u);
  frames(e, 7, kDt);  // the restarted interval needs eight advances from zero
  // Seven advances make 0.875 s. Had the 0.125 s from before the re-registration been carried
  // over, the sum would be 1.0 s and the timer would have fired already. The callback is in the
  // snapshot by now, so no pass is skipped this time.
  EXPECT_EQ(p.calls, 0);
  frames(e, 1, kDt);
  EXPECT_EQ(p.calls, 1);
  ASSERT_EQ(timerCount(), 0u);  // and it was a one-shot now
  frames(e, 20, kDt);
  EXPECT_EQ(p.calls, 1);
}

TEST(OxTimeTimers, ReRegistrationFromInsideItsOwnFiring) {
  struct Case {
    int repeat;  // of the re-registration
    int fires;   // after 20 advances
    bool kept;
  };
  // First firing after two advances (0.25 s), then re-registered with a gap of 0.5 s.
  const Case cases[] = {{1, 1, false}, {0, 5, true}};
  for (const auto& c : cases) {
    tc::Engine e;
    Reentrant r;
    r.step = [&] { OxTime::Add(r.d(), 0.5f, c.repeat); };
    OxTime::Add(r.d(), 0.25f, 0);
    frames(e, 21, kDt);
    EXPECT_EQ(r.fires, c.fires) << "repeat " << c.repeat;
    EXPECT_EQ(timerCount() == 1, c.kept) << "repeat " << c.repeat;
  }
}

TEST(OxTimeSpaces, PauseStopsTimersButNotDeltaTime) {
  tc::Engine e;
  Probe game("game"), ui("ui");
  OxTime::Add(TimeSpaceType::Game, game.d(&Probe::tick), 0, 0);
  OxTime::Add(TimeSpaceType::UI, ui.d(&Probe::tick), 0, 0);
  OxTime::Add(TimeSpaceType::Game, game.d(&Probe::tock), 0.25f, 0);
  OxTime::Pause(TimeSpaceType::Game);
  frames(e, 5, kDt);
  EXPECT_EQ(game.calls, 0);
  // Five frames less the first pass, which still walks the snapshot taken before the registration.
  EXPECT_EQ(ui.calls, 4);
  EXPECT_TRUE(OxTime::IsPausedFor(TimeSpaceType::Game));
  EXPECT_FLOAT_EQ(OxTime::DeltaTime(), kDt);
  OxTime::Resume(TimeSpaceType::Game);
  frames(e, 2, kDt);
  // Both methods of the probe add to the same counter. The paused frames left nothing on the 0.25
  // s timer, so it needs both of these advances to fire once.
  EXPECT_EQ(game.calls, 3);  // two frame calls and the 0.25 s timer, counted from the resume

  OxTime::PauseAll();
  frames(e, 3, kDt);
  // Four calls from before and two from the frames after the resume; the three frames under
  // PauseAll add none.
  EXPECT_EQ(ui.calls, 6);
  OxTime::ResumeAll();
  for (auto t : {TimeSpaceType::Game, TimeSpaceType::UI, TimeSpaceType::System, TimeSpaceType::Net})
    EXPECT_FALSE(OxTime::IsPausedFor(t));
}

TEST(OxTimeSpaces, ScaleMovesGraduallyAndSnapsWithinAHundredth) {
  tc::Engine e;
  // The last argument is a speed: a frame closes speed * dt of the remaining gap, here 2 * 0.125 =
  // 0.25. From 1.0 towards 0.5 the first step is therefore 0.125.
  OxTime::SetTimeScale(TimeSpaceType::Game, 0.5f, 2);
  TimeSpace* game = OxTime::GetTimeSpaceOf(TimeSpaceType::Game);
  TimeSpace* ui = OxTime::GetTimeSpaceOf(TimeSpaceType::UI);
  frames(e, 1, kDt);
  EXPECT_FLOAT_EQ(game->currentScale, 0.875f);  // a quarter of the gap closed
  EXPECT_FLOAT_EQ(game->DeltaTime, 0.875f * kDt);
  EXPECT_FLOAT_EQ(ui->DeltaTime, kDt);
  // After 13 frames in all the gap is about 0.0119, so frame 14 still takes a normal step, down to
  // about 0.0089. The next frame finds it below 0.01 and sets the target exactly, hence the exact
  // comparison further down.
  frames(e, 13, kDt);  // the gap is 0.5 * 0.75^14 < 0.01 now, but not yet snapped
  EXPECT_GT(game->currentScale, 0.5f);
  EXPECT_LT(game->currentScale, 0.51f);
  frames(e, 1, kDt);
  EXPECT_EQ(game->currentScale, 0.5f);
  EXPECT_FLOAT_EQ(game->DeltaTime, 0.5f * kDt);

  // A half-speed game: a 0.5 s timer needs eight frames of 0.125 s.
  Probe p("p");
  // Added without a space, the timer runs on Game time, 0.0625 s per frame. The first frame is
  // skipped, so eight frames reach 0.4375 s and the ninth completes 0.5 s.
  OxTime::Add(p.d(&Probe::tick), 0.5f, 1);
  frames(e, 8, kDt);
  EXPECT_EQ(p.calls, 0);
  frames(e, 1, kDt);
  EXPECT_EQ(p.calls, 1);
}

TEST(OxTimeSpaces, EngineTimeScaleZeroStandsEverySpaceStill) {
  tc::Engine e;
  Probe timed("timed"), everyFrame("frame");
  OxTime::Add(TimeSpaceType::System, timed.d(&Probe::tick), 0.25f, 0);
  OxTime::Add(TimeSpaceType::System, everyFrame.d(&Probe::tick), 0, 0);
  e.time().timeScale = 0;
  frames(e, 30, kDt);
  EXPECT_EQ(timed.calls, 0);
  EXPECT_EQ(everyFrame.calls, 29);  // frame timers count frames, not time
  for (auto t : {TimeSpaceType::Game, TimeSpaceType::UI, TimeSpaceType::System, TimeSpaceType::Net})
    EXPECT_EQ(OxTime::GetTimeSpaceOf(t)->DeltaTime, 0.f);
}

TEST(OxTimeBlinkers, OnAtOnceThenByGapsThenComplete) {
  struct Case {
    int times;
    int framesToComplete;  // 2N - 1 gaps of two frames, after the first pass that skips it
    Log expected;
  };
  // On is called inside Flash itself. When the last gap ends, off runs, then the completion
  // callback, then off once more, so an off callback has to tolerate two calls in a row.
  const Case cases[] = {
      {1, 3, {"b.on", "b.off", "b.done", "b.off"}},
      {2, 7, {"b.on", "b.off", "b.on", "b.off", "b.done", "b.off"}},
  };
  for (const auto& c : cases) {
    tc::Engine e;
    Log log;
    Probe b("b", &log);
    OxTime::Flash(b.d(&Probe::on), b.d(&Probe::off), 0.25f, c.times, b.d(&Probe::done));
    EXPECT_EQ(log, (Log{"b.on"})) << c.times;
    // One frame short of completion the blinker must still be registered, which pins the end to
    // the exact frame.
    frames(e, c.framesToComplete - 1, kDt);
    EXPECT_EQ(flashCount(), 1u) << c.times;
    frames(e, 1, kDt);
    EXPECT_EQ(log, c.expected) << c.times;
    EXPECT_EQ(flashCount(), 0u) << c.times;
    frames(e, 10, kDt);
    EXPECT_EQ(log, c.expected) << c.times;
  }
}

TEST(OxTimeBlinkers, RemovalSwitchesOffButRemoveAllLeavesThemAsTheyWere) {
  {
    tc::Engine e;
    Log log;
    Probe b("b", &log);
    OxTime::Flash(TimeSpaceType::UI, b.d(&Probe::on), b.d(&Probe::off), 0.25f, 0);
    frames(e, 2, kDt);
    // The on callback is the key a blinker is removed by. Only 0.125 s of the 0.25 s gap has
    // passed, so the off in the log comes from the removal and not from the blinking.
    OxTime::Remove(b.d(&Probe::on));
    EXPECT_EQ(log, (Log{"b.on", "b.off"}));
    frames(e, 10, kDt);
    EXPECT_EQ(log.size(), 2u);
  }
  {
    tc::Engine e;
    Log log;
    Probe b("b", &log);
    OxTime::Flash(b.d(&Probe::on), b.d(&Probe::off), 0.25f, 0);
    // Unlike Remove, this calls no off: a blinker caught in its on phase leaves its target on.
    OxTime::RemoveAll();
    frames(e, 10, kDt);
    EXPECT_EQ(log, (Log{"b.on"}));
  }
}

TEST(OxTimeBlinkers, ReRegistrationKeepsTheTimeOfTheCurrentPhase) {
  tc::Engine e;
  Log log;
  Probe b("b", &log);
  OxTime::Flash(b.d(&Probe::on), b.d(&Probe::off), 0.5f, 0);
  frames(e, 3, kDt);  // 0.25 s into the first on phase
  // Registering again calls on a second time at once, but keeps the 0.25 s already spent in the
  // phase. A timer, by contrast, starts again from zero.
  OxTime::Flash(b.d(&Probe::on), b.d(&Probe::off), 0.5f, 0);
  EXPECT_EQ(log, (Log{"b.on", "b.on"}));
  frames(e, 1, kDt);
  EXPECT_EQ(log.size(), 2u);
  frames(e, 1, kDt);  // 0.25 + 0.25: the phase ends half a gap after the re-registration
  EXPECT_EQ(log, (Log{"b.on", "b.on", "b.off"}));
}

TEST(OxTimeRemoval, RemoveAllFromInsideACallbackEndsThePass) {
  tc::Engine e;
  Log log;
  Probe later("later", &log), blink("blink", &log);
  Reentrant first;
  first.step = [&] {
    log.push_back("first");
    OxTime::RemoveAll();
  };
  OxTime::Add(TimeSpaceType::System, first.d(), 0, 0);
  OxTime::Add(TimeSpaceType::System, later.d(&Probe::tick), 0, 0);
  // A gap of one frame makes the blinker due in the same pass as the removal. Its missing off
  // shows that the pass stopped there, for blinkers as well as for the later timer.
  OxTime::Flash(TimeSpaceType::System, blink.d(&Probe::on), blink.d(&Probe::off), kDt, 0);
  frames(e, 2, kDt);
  EXPECT_EQ(log, (Log{"blink.on", "first"}));
  EXPECT_EQ(timerCount(), 0u);
  EXPECT_EQ(flashCount(), 0u);
  frames(e, 5, kDt);
  EXPECT_EQ(log, (Log{"blink.on", "first"}));
}

TEST(OxTimeRemoval, RemovalsFromInsideACallbackTakeEffectInTheSamePass) {
  struct Case {
    const char* what;
    std::function<void(Probe&)> removal;  // run by the middle timer; gets the later Game probe
    Log pass;                             // what the pass with the removal calls
  };
  // Timers in registration order: early (Game), first (System, removes), late (Game), system.
  // The Game blinker is on when the pass starts: removing it switches it off at once.
  const Case cases[] = {
      {"nothing", [](Probe&) {}, {"early.tick", "first", "late.tick", "system.tick", "blink.off"}},
      {"Remove of a later timer",
       [](Probe& late) { OxTime::Remove(late.d(&Probe::tick)); },
       {"early.tick", "first", "system.tick", "blink.off"}},
      {"RemoveGameTimers",
       [](Probe&) { OxTime::RemoveGameTimers(); },
       {"early.tick", "first", "blink.off", "system.tick"}},
      {"RemoveGameAndUITimers",
       [](Probe&) { OxTime::RemoveGameAndUITimers(); },
       {"early.tick", "first", "blink.off", "system.tick"}},
  };
  for (const auto& c : cases) {
    tc::Engine e;
    Log log;
    Probe early("early", &log), late("late", &log), system("system", &log), blink("blink", &log);
    Reentrant first;
    first.step = [&] {
      log.push_back("first");
      c.removal(late);
    };
    OxTime::Flash(TimeSpaceType::Game, blink.d(&Probe::on), blink.d(&Probe::off), kDt, 0);
    OxTime::Add(TimeSpaceType::Game, early.d(&Probe::tick), 0, 0);
    // A gap of one frame with a count of 1 runs the removal once, in the second frame. A gap of 0
    // would make it a frame timer, which ignores the count and would run the removal again in the
    // third frame.
    OxTime::Add(TimeSpaceType::System, first.d(), kDt, 1);
    OxTime::Add(TimeSpaceType::Game, late.d(&Probe::tick), 0, 0);
    OxTime::Add(TimeSpaceType::System, system.d(&Probe::tick), 0, 0);
    // The skipped first pass; clearing the log afterwards also drops the on that Flash called at
    // registration.
    frames(e, 1, kDt);
    log.clear();
    frames(e, 1, kDt);
    EXPECT_EQ(log, c.pass) << c.what;
    log.clear();
    frames(e, 1, kDt);
    // The expectation is derived from the label, so renaming a case that starts with "RemoveGame"
    // changes what is checked here.
    const bool gameGone = std::string(c.what).rfind("RemoveGame", 0) == 0;
    EXPECT_EQ(log.front(), gameGone ? "system.tick" : "early.tick") << c.what;
  }
}

TEST(OxTimeRemoval, ByObjectAndBySpace) {
  tc::Engine e;
  tc::GameObject* a = e.createObject("A");
  tc::GameObject* b = e.createObject("B");
  Log log;
  Probe pa("a", &log), pb("b", &log), fresh("fresh", &log);
  OxTime::Add(TimeSpaceType::UI, pa.d(&Probe::tick), a, 0, 0);
  OxTime::Add(TimeSpaceType::Net, pb.d(&Probe::tick), b, 0, 0);
  // The gap of 10 s is far longer than the test runs, so an off in the log can only come from the
  // removal.
  OxTime::Flash(TimeSpaceType::Game, pa.d(&Probe::on), pa.d(&Probe::off), a, 10, 0);
  frames(e, 2, kDt);
  // Registered after the last pass, so not in its snapshot yet: it belongs to A all the same.
  OxTime::Add(TimeSpaceType::System, fresh.d(&Probe::tick), a, 0, 0);
  log.clear();
  OxTime::RemoveFromObject(a);
  EXPECT_EQ(log, (Log{"a.off"}));
  frames(e, 2, kDt);
  EXPECT_EQ(log, (Log{"a.off", "b.tick", "b.tick"}));

  struct Case {
    TimeSpaceType space;
    bool survives;
  };
  const Case spaces[] = {{TimeSpaceType::Game, false},
                         {TimeSpaceType::UI, false},
                         {TimeSpaceType::System, true},
                         {TimeSpaceType::Net, true}};
  for (const auto& c : spaces) {
    tc::Engine e2;
    Probe p("p");
    OxTime::Add(c.space, p.d(&Probe::tick), 0, 0);
    frames(e2, 2, kDt);
    OxTime::RemoveGameAndUITimers();
    frames(e2, 3, kDt);
    // One call before the removal, then three more if the space is spared.
    EXPECT_EQ(p.calls, c.survives ? 4 : 1) << static_cast<int>(c.space);
  }
}

TEST(OxTimeRemoval, UnknownCallbacksAreIgnoredAndDeadTargetsDropOut) {
  tc::Engine e;
  Log log;
  Probe stranger("stranger");
  OxTime::Remove(stranger.d(&Probe::tick));
  auto p = std::make_unique<Probe>("p", &log);
  OxTime::Add(TimeSpaceType::System, p->d(&Probe::tick), 0, 0);
  frames(e, 2, kDt);
  EXPECT_EQ(log.size(), 1u);
  // Nothing unregisters the timer by hand; the passes that follow find its target gone and drop
  // the entry.
  p.reset();
  frames(e, 2, kDt);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(timerCount(), 0u);
}

TEST(OxTimeRemoval, ACallbackRegisteredInAPassRunsFromTheNextPass) {
  tc::Engine e;
  Log log;
  Probe late("late", &log);
  Reentrant first;
  first.step = [&] {
    log.push_back("first");
    // The running pass does not pick this up, yet the next one does, without the skipped pass seen
    // after a registration between passes. The snapshot for the next pass is thus taken after the
    // callbacks have run.
    OxTime::Add(TimeSpaceType::System, late.d(&Probe::tick), 0, 0);
  };
  OxTime::Add(TimeSpaceType::System, first.d(), kDt, 1);
  frames(e, 2, kDt);
  EXPECT_EQ(log, (Log{"first"}));
  frames(e, 1, kDt);
  EXPECT_EQ(log, (Log{"first", "late.tick"}));
}

TEST(OxTimeHolder, ListsTimersAndSurvivesSceneLoadsButNotTheEngine) {
  {
    tc::Engine e;
    e.registerScene("one", [](tc::Engine& en) { en.createObject("Thing"); });
    e.registerScene("two", [](tc::Engine&) {});
    e.loadSceneNow("one");
    Probe p("p");
    OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, &p, &Probe::tick), e.find("Thing"), 0.5f, 0);
    OxTime::Add(OX_BIND(VoidDelegate, &p, &Probe::tock), 2.0f, 0);
    OxTime::Flash(p.d(&Probe::on), p.d(&Probe::off), 1, 0);
    frames(e, 1, kDt);
    auto info = OxTime::Singleton().TimeInfoList();
    // The blinker is not listed. A timer registered without an object is listed under the "Ox
    // Time" object instead.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].baseObject, "Thing");
    EXPECT_EQ(info[0].methodName, "tick");
    EXPECT_FLOAT_EQ(info[0].timeGap, 0.5f);
    EXPECT_EQ(info[1].baseObject, "Ox Time");
    EXPECT_EQ(info[1].methodName, "tock");

    OxTime::Pause(TimeSpaceType::Net);
    e.loadSceneNow("two");
    ASSERT_NE(e.find("Ox Time"), nullptr);
    EXPECT_TRUE(OxTime::IsPausedFor(TimeSpaceType::Net));
    frames(e, 4, kDt);
    // Four advances of 0.125 s bring the 0.5 s timer to one firing; the other call is the on made
    // by Flash at registration. The 2 s timer and the end of the blinker's 1 s phase are not
    // reached.
    EXPECT_EQ(p.calls, 2);  // the System timer went on across the load
  }
  tc::Engine fresh;
  // Looked up before OxTime is used with this engine: in the block above the object was there
  // after timers were registered, though neither scene creates it.
  EXPECT_EQ(fresh.find("Ox Time"), nullptr);
  EXPECT_FALSE(OxTime::IsPausedFor(TimeSpaceType::Net));
  EXPECT_EQ(timerCount(), 0u);
}
