/*
 * Checks the waiting indicator's life against simulated engine time. Each test creates an engine
 * before calling Instance(), since the singleton and its static holder belong to that engine and
 * go away with it. ShowWaiting then fills `waiting` and schedules a hide, which runFor or frame
 * brings about. A tc::Ref turns false once its object is destroyed, so a copy kept beside
 * `waiting` tells a cleared field from an object that is really gone.
 */
#include "n_database_waiting.h"

#include <gtest/gtest.h>

#include "tc/engine.h"
#include "tc/log.h"
#include "tc/ui.h"

namespace {

constexpr float kDt = 1.0f / 60;

TEST(NDatabaseWaiting, ShowsOnAHolderAndHidesItselfTenSecondsAfterTheFirstShow) {
  tc::Engine e;
  tc::LogCapture log;
  NDatabaseWaiting* w = NDatabaseWaiting::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(NDatabaseWaiting::Instance(), w) << "made once";
  tc::GameObject* holder = e.find("NWaiting");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(NDatabaseWaiting::parentObject.get(), holder);
  EXPECT_TRUE(holder->keptAcrossLoads());

  w->ShowWaiting();
  EXPECT_TRUE(log.contains("ShowWaiting"));
  ASSERT_TRUE(w->waiting);
  tc::Ref<tc::GameObject> shown = w->waiting;
  EXPECT_EQ(shown->name, "NDatabaseWaiting(Clone)");
  EXPECT_EQ(shown->transform().parentObject(), holder);
  EXPECT_TRUE(shown->activeInHierarchy());
  auto* rect = shown->getComponent<tc::UIRect>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->size, holder->getComponent<tc::Canvas>()->size()) << "stretched over the whole screen";
  EXPECT_EQ(e.events().raycast({360, 640}), shown.get()) << "the game under it takes no taps";

  e.runFor(5);
  // Deadline arithmetic: 5 s have passed and the next two runs bring the clock to 9.9 s and then
  // 10.1 s, on either side of the first show's 10 s. A deadline restarted here would fall at 15 s
  // and fail the last checks.
  w->ShowWaiting();  // a second show neither makes another indicator nor moves the deadline
  EXPECT_EQ(w->waiting.get(), shown.get());
  e.runFor(4.9f);
  EXPECT_TRUE(shown) << "still up just before its 10 seconds";
  e.runFor(0.2f);
  EXPECT_FALSE(w->waiting);
  EXPECT_FALSE(shown) << "gone without any reply";
  EXPECT_FALSE(w->hideScheduled());
}

TEST(NDatabaseWaiting, HideCancelsTheScheduledHide) {
  tc::Engine e;
  NDatabaseWaiting* w = NDatabaseWaiting::Instance();
  w->ShowWaiting();
  e.runFor(2);
  tc::Ref<tc::GameObject> first = w->waiting;
  w->HideWaiting();
  EXPECT_FALSE(w->waiting);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(w->hideScheduled());
  // Hiding clears `waiting` and deactivates the object at once, but destruction waits for a frame;
  // that is why `first` could still be dereferenced above.
  e.frame(kDt);
  EXPECT_FALSE(first) << "a hidden indicator is destroyed";
  w->HideWaiting();  // hiding twice is harmless

  e.runFor(1);
  w->ShowWaiting();  // at 3 s: a new indicator with a new 10 seconds
  ASSERT_TRUE(w->waiting);
  // The clock reaches about 11.5 s: past the first show's 10 s, short of the second's 13 s. The
  // next 2 s cross that one.
  e.runFor(8.5f);
  EXPECT_TRUE(w->waiting) << "the cancelled hide of the first show did not fire at 10 s";
  e.runFor(2);
  EXPECT_FALSE(w->waiting);
}

TEST(NDatabaseWaiting, SurvivesSceneLoadsUsesTheGamesPrefabAndEndsWithItsEngine) {
  {
    tc::Engine e;
    struct Marker : tc::Component {};
    e.resources().registerPrefab("NDatabaseWaiting", [](tc::GameObject& root) {
      root.addComponent<tc::Image>();
      root.addComponent<Marker>();
    });
    e.registerScene("Map", [](tc::Engine&) {});
    e.registerScene("Play", [](tc::Engine& en) { en.createObject("Board"); });
    e.loadSceneNow("Map");
    NDatabaseWaiting* w = NDatabaseWaiting::Instance();
    w->ShowWaiting();
    ASSERT_TRUE(w->waiting);
    EXPECT_NE(w->waiting->getComponent<Marker>(), nullptr);
    e.loadSceneNow("Play");
    e.frame(kDt);
    EXPECT_EQ(NDatabaseWaiting::Instance(), w);
    EXPECT_TRUE(w->waiting) << "a scene change does not drop the indicator";
    e.runFor(10.1f);
    EXPECT_FALSE(w->waiting);
  }
  // The statics outlive the engine, so they must read as empty here, or Instance() below would
  // return an object of the destroyed engine.
  EXPECT_FALSE(NDatabaseWaiting::_Singleton) << "nothing is left over for the next engine";
  EXPECT_FALSE(NDatabaseWaiting::parentObject);
  tc::Engine next;
  NDatabaseWaiting* w = NDatabaseWaiting::Instance();
  EXPECT_EQ(&w->engine(), &next);
}

}  // namespace
