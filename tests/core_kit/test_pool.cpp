/*
 * Follows pooled objects from creation through handing out, taking back and clearing. A pool entry
 * gives a prefab path, a number of copies, whether that number is a hard cap, and how many copies
 * to load per frame; zero per frame fills the list at once. Copies move between a list's free and
 * active objects, and the tests read both directly. A tracking component writes its activate and
 * deactivate hooks to a log, so the order of the calls can be checked as well as the final state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_kit/ox_loader.h"
#include "core_kit/ox_object.h"
#include "core_kit/ox_pool.h"
#include "core_kit/ox_pool_object.h"
#include "core_kit/ox_time.h"
#include "kit_fixture.h"
#include "tc/log.h"

using kit_test::frames;
using Log = std::vector<std::string>;

namespace {

// Prefab builders create the trackers, so a test can't hand them a log itself; they write through
// this pointer and skip logging while it is null.
Log* gLog = nullptr;

// A pooled piece that writes its pool hooks to the test's log.
class Tracker : public OxObject {
 public:
  void OnActivate() override {
    // The base hook runs before the entry is written, so the log shows a step that the wrapper has
    // already carried out.
    OxObject::OnActivate();
    if (gLog) gLog->push_back("activate " + gameObject()->name);
  }
  void OnDeactivate() override {
    OxObject::OnDeactivate();
    if (gLog) gLog->push_back("deactivate " + gameObject()->name);
  }
  void blink() { ++blinks; }
  int blinks = 0;
};

struct PoolFixture : ::testing::Test {
  tc::Engine e;
  Log log;
  void SetUp() override {
    gLog = &log;
    e.resources().registerPrefab("Prefabs/items/Tracker", [](tc::GameObject& root) { root.addComponent<Tracker>(); });
    e.resources().registerPrefab("Prefabs/items/plain", [](tc::GameObject&) {});
    // Each test starts with an empty pool. The prefabs are registered first because AddPoolList
    // builds copies from them.
    OxPool::Singleton().Clear();
  }
  // Members are destroyed in reverse order, so the log goes before the engine. Without this reset
  // a tracker deactivated during the engine's teardown would write to a destroyed vector.
  void TearDown() override { gLog = nullptr; }
  // at() throws for an unknown name, so a misspelt list stops the test instead of quietly adding
  // an empty entry.
  OxPoolList& list(const std::string& name) { return *OxPool::Singleton().activeListDictionary.at(name); }
};

}  // namespace

TEST_F(PoolFixture, HardCappedListHandsTheOldestCopyBackOut) {
  // Nothing loads per frame, so both copies exist on return and there is no loader to give back.
  EXPECT_EQ(OxPool::Singleton().AddPoolList({"Prefabs/items/Tracker", 2, true, 0}), nullptr);
  tc::GameObject* a = OxPool::GetNew("Tracker");
  tc::GameObject* b = OxPool::GetNew("Tracker");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name, "Tracker 0");
  EXPECT_EQ(b->name, "Tracker 1");
  log.clear();
  // Both copies are out and the cap forbids a third, so the oldest is taken back and handed out
  // again, in that order.
  tc::GameObject* c = OxPool::GetNew("Tracker");
  EXPECT_EQ(c, a);
  EXPECT_EQ(log, (Log{"deactivate Tracker 0", "activate Tracker 0"}));
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(list("Tracker").objectCount, 2);
  ASSERT_EQ(list("Tracker").activeObjects.size(), 2u);
  // The reused copy goes to the back of the active list. That leaves b in front as the oldest and
  // next to be reused.
  EXPECT_EQ(list("Tracker").activeObjects[0].get()->gameObject(), b);
}

TEST_F(PoolFixture, UncappedListGrowsAndHandsEachCopyOutOnce) {
  // One copy is made up front and waits switched off. The second and third requests find nothing
  // free and make new copies, numbered in order of creation.
  OxPool::Singleton().AddPoolList({"Prefabs/items/plain", 1, false, 0});
  OxPoolList& l = list("plain");
  EXPECT_EQ(l.poolHolder->name, "plain Pool");
  EXPECT_EQ(l.poolHolder->transform().parentObject(), OxPool::Singleton().poolHolder.get());
  ASSERT_EQ(l.freeObjects.size(), 1u);
  EXPECT_FALSE(l.freeObjects[0]->gameObject()->activeSelf());

  std::vector<tc::GameObject*> out;
  for (int i = 0; i < 3; ++i) out.push_back(OxPool::GetNew("plain"));
  EXPECT_EQ(out[0]->name, "plain 0");
  EXPECT_EQ(out[1]->name, "plain 1");
  EXPECT_EQ(out[2]->name, "plain 2");
  EXPECT_TRUE(l.freeObjects.empty());
  EXPECT_EQ(l.activeObjects.size(), 3u);

  // Taken back from wherever it was put: free again, under its list's holder, last in line.
  tc::GameObject* elsewhere = e.createObject("Board");
  out[1]->transform().setParent(elsewhere);
  out[1]->getComponent<OxPoolObject>()->Deactivate();
  out[1]->getComponent<OxPoolObject>()->Deactivate();  // a second time changes nothing
  EXPECT_FALSE(out[1]->activeSelf());
  EXPECT_EQ(out[1]->transform().parentObject(), l.poolHolder.get());
  EXPECT_EQ(l.freeObjects.size(), 1u);
  // A free copy is used before a new one is made. The next request finds none free, so the list
  // grows to its fourth copy, "plain 3".
  EXPECT_EQ(OxPool::GetNew("plain"), out[1]);
  EXPECT_EQ(OxPool::GetNew("plain")->name, "plain 3");

  // All four copies are out at this point, so all four come back.
  OxPool::Singleton().DeactivateAll();
  EXPECT_TRUE(l.activeObjects.empty());
  EXPECT_EQ(l.freeObjects.size(), 4u);
  EXPECT_EQ(OxPool::GetNew("nothing by that name"), nullptr);
}

TEST_F(PoolFixture, PerFrameListLoadsThroughItsLoader) {
  auto loader = OxPool::Singleton().AddPoolList({"Prefabs/items/plain", 10, false, 3});
  // A list that loads per frame returns its loader, and nothing is loaded until the caller starts
  // it.
  ASSERT_NE(loader, nullptr);
  loader->Start();
  OxPoolList& l = list("plain");
  // The first frame only registers the loader's timer. From the next one, ten copies at three a
  // frame arrive as 3, 3, 3, 1.
  frames(e, 1);
  std::vector<size_t> perFrame;
  for (int i = 0; i < 5; ++i) {
    size_t before = l.freeObjects.size();
    frames(e, 1);
    perFrame.push_back(l.freeObjects.size() - before);
  }
  EXPECT_EQ(perFrame, (std::vector<size_t>{3, 3, 3, 1, 0}));
  EXPECT_EQ(loader->Progress(), 1.f);
}

TEST_F(PoolFixture, ClearDropsEveryListAndItsCopies) {
  OxPool::Singleton().AddPoolList({"Prefabs/items/Tracker", 2, false, 0});
  auto loader = OxPool::Singleton().AddPoolList({"Prefabs/items/plain", 10, false, 2});
  // Two frames load just two of the ten copies, so Clear() meets a loader still at work.
  loader->Start();
  frames(e, 2);
  tc::GameObject* handedOut = OxPool::GetNew("Tracker");
  // The copy is moved out of the pool's holder, so destroying the holder alone would miss it.
  // Clear() has to reach it through the active list.
  handedOut->transform().setParent(e.createObject("Board"));
  // Kept for comparing addresses only; after Clear() it must not be dereferenced.
  tc::GameObject* oldHolder = OxPool::Singleton().poolHolder.get();
  log.clear();
  OxPool::Singleton().Clear();
  // Two trackers exist but one was handed out, so a single deactivate is logged.
  EXPECT_EQ(log, (Log{"deactivate Tracker 0"}));
  EXPECT_EQ(OxPool::GetNew("Tracker"), nullptr);
  EXPECT_EQ(OxPool::GetNew("plain"), nullptr);
  // The half-done loader has nothing left to feed: it stops and counts as done.
  EXPECT_EQ(loader->Progress(), 1.f);
  frames(e, 1);
  EXPECT_EQ(e.find("Pool Holder"), OxPool::Singleton().poolHolder.get());
  EXPECT_NE(OxPool::Singleton().poolHolder.get(), oldHolder);
  EXPECT_TRUE(OxPool::Singleton().poolHolder->keptAcrossLoads());
  EXPECT_EQ(e.find("Tracker 0"), nullptr);
  EXPECT_EQ(e.find("Board/Tracker 0"), nullptr);
}

TEST_F(PoolFixture, TypedAccessAndBadSceneData) {
  OxPool::Singleton().AddPoolList({"Prefabs/items/Tracker", 1, false, 0});
  // The typed calls look the list up by the type's name, so they need a prefab whose last path
  // part matches it.
  Tracker* t = OxPool::GetNew<Tracker>();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->gameObject()->activeSelf());
  OxPool::Singleton().Deactivate<Tracker>();
  EXPECT_FALSE(t->gameObject()->activeSelf());

  tc::LogCapture logs;
  // Lists are named after the last part of the path, so a different folder still collides. The
  // first declaration stays with its one copy.
  EXPECT_EQ(OxPool::Singleton().AddPoolList({"Prefabs/other/Tracker", 3, false, 0}), nullptr);
  EXPECT_TRUE(logs.contains("declared twice"));
  EXPECT_EQ(list("Tracker").objectCount, 1);
  // A prefab that was not registered gives a list with nothing to hand out, and the request
  // returns null.
  OxPool::Singleton().AddPoolList({"Prefabs/missing", 2, false, 0});
  EXPECT_EQ(OxPool::GetNew("missing"), nullptr);
}

TEST_F(PoolFixture, APooledWrapperDropsItsTimersWhenTakenBack) {
  OxPool::Singleton().AddPoolList({"Prefabs/items/Tracker", 1, false, 0});
  Tracker* t = OxPool::GetNew<Tracker>();
  // With no delay and no limit the timer fires on each frame after the one that first sees it:
  // three frames, two blinks. Being taken back must remove it, or a copy waiting in the pool would
  // go on blinking.
  t->AddTimer(Ox::VoidDelegate::bind(t, &Tracker::blink), 0, 0);
  frames(e, 3);
  EXPECT_EQ(t->blinks, 2);
  t->Deactivate();
  EXPECT_EQ(list("Tracker").freeObjects.size(), 1u);
  EXPECT_TRUE(t->delegateList.empty());
  frames(e, 3);
  EXPECT_EQ(t->blinks, 2);
  EXPECT_EQ(OxTime::Singleton().timeDictionary.size(), 0u);
}
