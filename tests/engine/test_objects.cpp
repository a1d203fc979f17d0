/*
 * Checks how objects, components and scenes live and end inside an engine, and how references,
 * look-ups and transforms answer meanwhile. Each test builds its own Engine, makes objects through
 * it and then moves time on with beginFrame and endFrame, frame or runFor. That step matters
 * because destroy only queues its target: the object stays readable until the frame ends, and a
 * Ref turns empty afterwards. Scene switches asked for with loadScene wait in the same way, while
 * loadSceneNow acts at once. Raw pointers are used only for what must survive, or before the frame
 * that ends the object.
 */
#include <gtest/gtest.h>

#include "tc/components.h"
#include "tc/engine.h"
#include "tc/engine_statics.h"
#include "tc/log.h"

using namespace tc;

namespace {

struct Marker : Component {
  int value = 0;
};

// Destroying the parent must empty four references: to itself, to its child, to its component, and
// the base-typed one converted from another Ref.
TEST(Objects, RefsReadEmptyOnlyAfterDeferredDestruction) {
  Engine e;
  GameObject* go = e.createObject("piece");
  auto* m = go->addComponent<Marker>();
  GameObject* child = e.createObject("child", go);
  Ref<GameObject> rgo = go, rchild = child;
  Ref<Marker> rm = m;
  Ref<Component> rbase = rm;
  // The frame is opened and closed by hand, so the checks can look between the request and its
  // effect.
  e.beginFrame(0.01f);
  e.destroy(go);
  EXPECT_TRUE(rgo) << "still there until the frame ends";
  EXPECT_TRUE(go->isDestroying());
  e.endFrame();
  EXPECT_FALSE(rgo);
  EXPECT_FALSE(rchild);
  EXPECT_FALSE(rm);
  EXPECT_FALSE(rbase);
  EXPECT_EQ(rm.get(), nullptr);
  EXPECT_EQ(e.objectCount(), 0u);
}

TEST(Objects, DestroyingAComponentLeavesItsObject) {
  Engine e;
  GameObject* go = e.createObject("o");
  Ref<Marker> m = go->addComponent<Marker>();
  // Takes a component and not an object, so only the component goes; the object is still found by
  // name afterwards.
  e.destroy(m.get());
  e.frame(0.01f);
  EXPECT_FALSE(m);
  EXPECT_EQ(go->getComponent<Marker>(), nullptr);
  EXPECT_EQ(e.find("o"), go);
}

TEST(Objects, DelayedDestroyUsesScaledTime) {
  Engine e;
  Ref<GameObject> go = e.createObject("o");
  Ref<GameObject> later = e.createObject("later");
  Ref<GameObject> last = e.createObject("last");
  // Queued out of time order (0.8, 0.5, 1.0), so one falling due must not disturb the others. The
  // clock then stands at 0.4 with all alive, 0.6 with the first gone, 0.9 with the second gone and
  // 1.1 with none left.
  e.destroy(later.get(), 0.8f);
  e.destroy(go.get(), 0.5f);
  e.destroy(last.get(), 1.0f);
  e.runFor(0.4f);
  EXPECT_TRUE(go);
  e.runFor(0.2f);
  EXPECT_FALSE(go);
  EXPECT_TRUE(later) << "the ones still waiting keep their time";
  EXPECT_TRUE(last);
  e.runFor(0.3f);
  EXPECT_FALSE(later);
  EXPECT_TRUE(last);
  e.runFor(0.2f);
  EXPECT_FALSE(last);
}

TEST(Objects, DelayedDestroyOfAKeptObjectSurvivesASceneLoad) {
  Engine e;
  e.registerScene("A", [](Engine&) {});
  e.registerScene("B", [](Engine&) {});
  e.loadSceneNow("A");
  Ref<GameObject> kept = e.createObject("Ox Time");
  e.dontDestroyOnLoad(kept.get());
  Ref<GameObject> scene = e.createObject("scene object");
  // Both timers are pending when scene B loads. The scene object goes with scene A, well before
  // its half second; the kept one carries its timer across and ends once 0.6 seconds have run.
  e.destroy(kept.get(), 0.5f);
  e.destroy(scene.get(), 0.5f);
  e.loadSceneNow("B");
  EXPECT_TRUE(kept);
  EXPECT_FALSE(scene);
  e.runFor(0.6f);
  EXPECT_FALSE(kept);
}

TEST(Objects, FindByNamePathAndTagSkipsInactive) {
  Engine e;
  GameObject* board = e.createObject("Board");
  board->tag = "GameController";
  GameObject* cell = e.createObject("Cell", board);
  GameObject* hidden = e.createObject("Hidden");
  hidden->setActive(false);
  EXPECT_EQ(e.find("Board"), board);
  // A slash walks from parent to child, while a bare name also finds an object that has a parent.
  EXPECT_EQ(e.find("Board/Cell"), cell);
  EXPECT_EQ(e.find("Cell"), cell);
  EXPECT_EQ(e.find("Hidden"), nullptr);
  EXPECT_EQ(e.find("Nope"), nullptr);
  EXPECT_EQ(e.findWithTag("GameController"), board);
  // Only the parent is switched off, yet the child disappears from look-ups too: what counts is
  // being active in the whole hierarchy.
  board->setActive(false);
  EXPECT_EQ(e.find("Cell"), nullptr);
  EXPECT_EQ(e.findWithTag("GameController"), nullptr);
}

TEST(Objects, InstantiateNamesTheCloneAfterTheResource) {
  Engine e;
  // The builder runs on each new clone. The clone takes the last part of the path as its name, so
  // "Prefabs/items/bluebox" gives "bluebox(Clone)".
  e.resources().registerPrefab("Prefabs/items/bluebox", [](GameObject& g) { g.addComponent<Marker>()->value = 7; });
  GameObject* parent = e.createObject("Board");
  GameObject* go = e.instantiate("Prefabs/items/bluebox", parent);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "bluebox(Clone)");
  EXPECT_EQ(go->transform().parentObject(), parent);
  EXPECT_EQ(go->getComponent<Marker>()->value, 7);
  LogCapture cap;
  // An unknown prefab gives null and a log line with its path, so callers have to check the
  // result.
  EXPECT_EQ(e.instantiate("Prefabs/none"), nullptr);
  EXPECT_TRUE(cap.contains("Prefabs/none"));
}

TEST(Objects, ScenesLoadByNameAndIndexKeepingMarkedObjects) {
  Engine e;
  std::vector<std::pair<std::string, int>> loaded;
  e.registerScene("Map", [](Engine& en) { en.createObject("MapScene"); });
  e.registerScene("Play", [](Engine& en) { en.createObject("Board"); });
  // The index is the scene's place in the order of registration: Map is 0 and Play is 1, which is
  // why loadScene(1) below opens Play.
  e.addSceneLoadedListener([&](const std::string& n, int i) { loaded.emplace_back(n, i); });
  e.loadSceneNow("Map");
  GameObject* keep = e.createObject("Ox Time");
  GameObject* keptChild = e.createObject("Holder", keep);
  e.dontDestroyOnLoad(keptChild);  // marks its root
  Ref<GameObject> map = e.find("MapScene");
  e.beginFrame(0.01f);
  e.loadScene(1);
  EXPECT_TRUE(map) << "the switch waits for the end of the frame";
  e.endFrame();
  EXPECT_FALSE(map);
  EXPECT_NE(e.find("Board"), nullptr);
  EXPECT_EQ(e.find("Ox Time"), keep);
  EXPECT_EQ(e.activeSceneName(), "Play");
  EXPECT_EQ(e.activeSceneIndex(), 1);
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"Map", 0}, {"Play", 1}}));
  LogCapture cap;
  // An unknown scene name is logged and the current scene stays.
  e.loadScene("Nowhere");
  EXPECT_TRUE(cap.contains("Nowhere"));
  EXPECT_EQ(e.activeSceneName(), "Play");
}

TEST(Objects, TransformsComposeAndReparentKeepsWorldPosition) {
  Engine e;
  GameObject* p = e.createObject("p");
  p->transform().setLocalPosition({10, 0, 0});
  p->transform().setLocalScale({2, 2, 1});
  p->transform().setLocalEulerZ(90);
  GameObject* c = e.createObject("c", p);
  c->transform().setLocalPosition({1, 0, 0});
  // The parent's scale comes first, then its rotation, then its position: (1, 0) doubles to (2,
  // 0), turns by 90 degrees to (0, 2) and moves to (10, 2).
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // The cast gives the null a type, so the call names the GameObject pointer version. Without a
  // parent the object keeps its world place, and its local scale takes over the parent's factor of
  // 2.
  c->transform().setParent(static_cast<GameObject*>(nullptr));
  EXPECT_NEAR(c->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(c->transform().position().y, 2, 1e-4);
  EXPECT_NEAR(c->transform().localScale().x, 2, 1e-4);
  c->transform().setParent(p);
  // The way in undone: (10, 2) less the parent's (10, 0) is (0, 2), turned back it is (2, 0), and
  // halved it is (1, 0) again.
  EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4);
  EXPECT_NEAR(c->transform().localPosition().y, 0, 1e-4);
  c->transform().setPosition({0, 0, 0});
  EXPECT_NEAR(c->transform().position().x, 0, 1e-4);
  LogCapture cap;
  p->transform().setParent(c);  // a cycle is refused
  EXPECT_EQ(p->transform().parentObject(), nullptr);
}

TEST(Objects, SiblingOrderAndMessages) {
  Engine e;
  GameObject* root = e.createObject("root");
  GameObject* a = e.createObject("a", root);
  GameObject* b = e.createObject("b", root);
  b->transform().setAsFirstSibling();
  EXPECT_EQ(root->transform().child(0), b);
  EXPECT_EQ(a->transform().siblingIndex(), 1);
  struct Listener : Component {
    std::string got;
    // Copies the text, since a string_view owns nothing and may not outlast the call.
    void onMessage(std::string_view m) override { got = m; }
  };
  auto* l = a->addComponent<Listener>();
  // The message arrives during the call itself; no frame runs before the check.
  a->sendMessage("StartGame");
  EXPECT_EQ(l->got, "StartGame");
}

}  // namespace

namespace {

TEST(Objects, CurrentEngineIsTheNewestLiveOneWhateverTheOrderOfTeardown) {
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  EXPECT_EQ(&Engine::current(), b.get());
  EXPECT_NE(a->id(), b->id());
  // The older engine going away must not clear or change the current one.
  a.reset();
  EXPECT_EQ(&Engine::current(), b.get());
  // The assignment destroys the old engine after the new one is built, so the old teardown runs
  // while the newer engine is already current and has to leave it so.
  b = std::make_unique<Engine>();  // the new one is made before the old one goes
  EXPECT_EQ(&Engine::current(), b.get());
  b.reset();
  EXPECT_FALSE(Engine::hasCurrent());
}

}  // namespace

namespace {
// Counts outside the component, which is gone once the frame ends.
struct SwitchCounts {
  int enables = 0, disables = 0, destroys = 0;
};
struct Switches : Component {
  explicit Switches(SwitchCounts* c = nullptr) : counts(c) {}
  // Not owned, and may be null: the test with many objects needs the component but no counts.
  SwitchCounts* counts;
  void onEnable() override {
    if (counts) ++counts->enables;
  }
  void onDisable() override {
    if (counts) ++counts->disables;
  }
  void onDestroy() override {
    if (counts) ++counts->destroys;
  }
};
}  // namespace

// A component hears onDisable once each time it stops being live, however it ends.
TEST(Objects, AComponentIsSwitchedOffOnceWhateverEndsIt) {
  struct Case {
    const char* what;
    bool parentInactive, childInactive, destroyParent;
    int disables;
  };
  const Case cases[] = {
      {"live child, parent destroyed", false, false, true, 1},
      {"live child destroyed alone", false, false, false, 1},
      {"under an inactive parent, parent destroyed", true, false, true, 1},
      {"under an inactive parent, child destroyed alone", true, false, false, 1},
      {"inactive itself, parent destroyed", false, true, true, 1},
      {"inactive itself and under an inactive parent", true, true, true, 1},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject* parent = e.createObject("parent");
    GameObject* child = e.createObject("child", parent);
    // Declared after the engine and so destroyed before it. This works because the frame below has
    // already ended the component, and no hook can reach the counts later.
    SwitchCounts counts;
    // Added while parent and child are both active, which gives the single onEnable. In the
    // inactive cases setActive then causes the one onDisable, and the destruction must not add a
    // second.
    child->addComponent<Switches>(&counts);
    if (c.childInactive) child->setActive(false);
    if (c.parentInactive) parent->setActive(false);
    e.destroy(c.destroyParent ? parent : child);
    e.frame(0.01f);
    EXPECT_EQ(counts.disables, c.disables) << c.what;
    EXPECT_EQ(counts.enables, 1) << c.what;
    EXPECT_EQ(counts.destroys, 1) << c.what;
  }
}

// Many objects ending in one frame, in any mix of roots, children and their parents.
TEST(Objects, DestroyingManyObjectsInOneFrameKeepsTheSurvivorsInOrder) {
  Engine e;
  GameObject* board = e.createObject("board");
  std::vector<Ref<GameObject>> cells;
  for (int k = 0; k < 2000; ++k) {
    GameObject* cell = e.createObject("cell" + std::to_string(k), board);
    e.createObject("piece", cell)->addComponent<Switches>();
    cells.emplace_back(cell);
  }
  GameObject* other = e.createObject("other");
  GameObject* middle = e.createObject("middle", other);  // survives, but loses its child
  GameObject* doomed = e.createObject("doomed", other);
  // The child is queued and its parent is not, so middle has to drop it from its own list.
  e.destroy(e.createObject("middleChild", middle));
  Ref<GameObject> doomedChild = e.createObject("doomedChild", doomed);
  // Every odd cell goes, a child is listed before its parent, and an object is listed twice.
  for (int k = 1; k < 2000; k += 2) e.destroy(cells[k].get());
  e.destroy(doomedChild.get());
  e.destroy(doomed);
  e.destroy(cells[1].get());
  e.frame(0.01f);
  ASSERT_EQ(board->transform().childCount(), 1000);
  for (int k = 0; k < 2000; ++k) EXPECT_EQ(static_cast<bool>(cells[k]), k % 2 == 0) << k;
  // Only even cells are left, so place k holds cell 2k: child 3 is "cell6".
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(board->transform().child(k)->name, "cell" + std::to_string(2 * k));
  EXPECT_FALSE(doomedChild);
  ASSERT_EQ(other->transform().childCount(), 1);
  EXPECT_EQ(other->transform().child(0), middle);
  EXPECT_EQ(middle->transform().childCount(), 0);
  // The board, 1000 cells with one piece each, then other and middle: 1 + 2000 + 2 = 2003.
  EXPECT_EQ(e.objectCount(), 1u + 1000u * 2 + 2u);
  e.destroy(board);
  e.frame(0.01f);
  EXPECT_EQ(e.objectCount(), 2u);
}

namespace {
int gStaticsResets = 0;
void countStaticsReset() { ++gStaticsResets; }
}  // namespace

TEST(Objects, EachNewEngineRunsTheRegisteredStaticsResetsOnce) {
  EXPECT_TRUE(resetWithEachEngine(&countStaticsReset));
  EXPECT_TRUE(resetWithEachEngine(&countStaticsReset));  // a second registration changes nothing
  // Set to zero after registering, so what is counted below comes from building engines alone.
  gStaticsResets = 0;
  { Engine a; }
  EXPECT_EQ(gStaticsResets, 1);
  Engine b;
  EXPECT_EQ(gStaticsResets, 2);
}
