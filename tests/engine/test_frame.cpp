#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tc/engine.h"

using namespace tc;

namespace {

struct Hooks : Component {
  std::vector<std::string>* log;
  explicit Hooks(std::vector<std::string>* l) : log(l) {}
  void awake() override { log->push_back("awake"); }
  void onEnable() override { log->push_back("enable"); }
  void start() override { log->push_back("start"); }
  void fixedUpdate() override { log->push_back("fixed"); }
  void update() override { log->push_back("update"); }
  void lateUpdate() override { log->push_back("late"); }
  void onDisable() override { log->push_back("disable"); }
  void onDestroy() override { log->push_back("destroy"); }
};

TEST(Frame, HookOrderWithinOneFrame) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  GameObject* go = e.createObject("o");
  auto* h = go->addComponent<Hooks>(&log);
  h->startCoroutine([](std::vector<std::string>& log) -> Task {
    for (;;) {
      co_await wait::nextFrame();
      log.push_back("co-frame");
      co_await wait::endOfFrame();
      log.push_back("co-end");
    }
  }(log));
  e.tweens().value(go, 0, 1, [&](float) { log.push_back("tween"); }).time(10);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"}));
  log.clear();
  e.beginFrame(0.02f);
  DrawList dl;
  e.buildDrawList(dl);
  log.push_back("draw");
  e.endFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "fixed", "update", "co-frame", "late", "tween", "draw", "co-end"}));
  log.clear();
  e.destroy(go);
  e.frame(0.02f);
  EXPECT_EQ(log,
            (std::vector<std::string>{"fixed", "update", "co-frame", "late", "tween", "co-end", "disable", "destroy"}));
}

TEST(Frame, FixedTicksAccumulateScaledTime) {
  struct Case {
    float dt;
    int frames;
    float scale;
    int ticks;
  };
  const Case cases[] = {
      {1.0f / 60, 60, 1, 50},  // 50 ticks per second whatever the frame rate
      {1.0f / 30, 30, 1, 50},
      {1.0f / 60, 60, 0.5f, 25},
      {1.0f / 60, 60, 0, 0},
  };
  for (auto& k : cases) {
    Engine e;
    e.time().timeScale = k.scale;
    for (int i = 0; i < k.frames; ++i) e.frame(k.dt);
    EXPECT_NEAR(e.time().fixedTickCount, k.ticks, 1) << k.dt << " x" << k.scale;
  }
}

TEST(Frame, ScaledDeltaTimeAndClamp) {
  Engine e;
  e.time().timeScale = 0.5f;
  e.frame(0.1f);
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime, 0.1f);
  e.frame(5.0f);  // a long stall counts as at most a third of a second
  EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime, 1.0f / 3);
}

TEST(Frame, ComponentsAddedDuringUpdateStartNextFrame) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  struct Spawner : Component {
    std::vector<std::string>* log;
    bool spawned = false;
    explicit Spawner(std::vector<std::string>* l) : log(l) {}
    void update() override {
      if (spawned) return;
      spawned = true;
      gameObject()->engine().createObject("child")->addComponent<Hooks>(log);
    }
  };
  e.createObject("s")->addComponent<Spawner>(&log);
  e.frame(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"}));
  e.frame(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "fixed", "update", "late"}));
}

}  // namespace

namespace {

TEST(Frame, ActivityFollowsParentsThroughReparentingAndOnlyActiveObjectsUpdate) {
  struct Counter : Component {
    int updates = 0;
    void update() override { ++updates; }
  };
  struct Quiet : Component {};  // no per-frame hook at all
  Engine e;
  GameObject* off = e.createObject("off");
  off->setActive(false);
  GameObject* on = e.createObject("on");
  GameObject* child = e.createObject("child", on);
  auto* counter = child->addComponent<Counter>();
  child->addComponent<Quiet>();
  e.frame(0.01f);
  EXPECT_EQ(counter->updates, 1);
  child->transform().setParent(off);
  EXPECT_FALSE(child->activeInHierarchy());
  e.frame(0.01f);
  EXPECT_EQ(counter->updates, 1);
  off->setActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  e.frame(0.01f);
  EXPECT_EQ(counter->updates, 2);
  on->setActive(false);
  child->transform().setParent(on);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(e.find("child"), nullptr);
  EXPECT_EQ(Component::hooksOf<Quiet>(), 0);
  EXPECT_EQ(Component::hooksOf<Counter>(), Component::kUpdate);
}

// What each frame of the pointer shows when several changes arrive before one frame.
// Each frame writes its name; a script of switches runs inside chosen updates.
struct Named : Component {
  std::string name;
  std::vector<std::string>* log = nullptr;
  std::function<void()> during;  // run in this component's update
  void update() override {
    log->push_back(name);
    if (during) during();
  }
};

TEST(Frame, AComponentSwitchedOffSkipsItsUpdatesAndBackOnTakesItsOldPlaceEvenMidFrame) {
  std::vector<std::string> log;
  Engine e;
  std::vector<Named*> c;
  for (const char* n : {"a", "b", "c", "d"}) {
    auto* x = e.createObject(n)->addComponent<Named>();
    x->name = n;
    x->log = &log;
    c.push_back(x);
  }
  auto frame = [&] {
    log.clear();
    e.frame(0.01f);
    return log;
  };
  using V = std::vector<std::string>;
  frame();
  c[1]->setUpdating(false);
  c[3]->setUpdating(false);
  EXPECT_EQ(frame(), (V{"a", "c"}));
  EXPECT_FALSE(c[1]->updating());

  // Switched on by an update before its place: called this very frame, in order.
  c[0]->during = [&] { c[3]->setUpdating(true); };
  EXPECT_EQ(frame(), (V{"a", "c", "d"}));
  c[0]->during = nullptr;
  // Switched on by an update after its place: its turn is past, it is called from the next frame.
  c[2]->during = [&] { c[1]->setUpdating(true); };
  EXPECT_EQ(frame(), (V{"a", "c", "d"}));
  c[2]->during = nullptr;
  EXPECT_EQ(frame(), (V{"a", "b", "c", "d"}));

  // Off and on again within one frame, and off while the loop runs: the places hold.
  c[0]->during = [&] {
    c[2]->setUpdating(false);
    c[2]->setUpdating(true);
    c[3]->setUpdating(false);
  };
  EXPECT_EQ(frame(), (V{"a", "b", "c"}));
  c[0]->during = [&] { c[0]->setUpdating(false); };
  EXPECT_EQ(frame(), (V{"a", "b", "c"}));
  c[0]->during = nullptr;
  c[3]->setUpdating(true);
  c[0]->setUpdating(true);
  EXPECT_EQ(frame(), (V{"a", "b", "c", "d"})) << "back in the order they were made";

  // One made during the loop still waits for the next frame, after every older one, also when
  // an older one comes back before the place the loop has reached.
  c[0]->setUpdating(false);
  EXPECT_EQ(frame(), (V{"b", "c", "d"}));
  c[1]->during = [&] {
    auto* x = e.createObject("e")->addComponent<Named>();
    x->name = "e";
    x->log = &log;
    c[0]->setUpdating(true);
  };
  EXPECT_EQ(frame(), (V{"b", "c", "d"}));
  c[1]->during = nullptr;
  EXPECT_EQ(frame(), (V{"a", "b", "c", "d", "e"}));
  // Destroyed while switched off: nothing of it stays behind.
  c[2]->setUpdating(false);
  e.frame(0.01f);
  e.destroy(c[2]->gameObject());
  e.frame(0.01f);
  EXPECT_EQ(frame(), (V{"a", "b", "d", "e"}));
}

TEST(Input, ChangesArrivingTogetherAreShownOneFrameEach) {
  struct Seen {
    bool down, up, held;
    bool operator==(const Seen&) const = default;
  };
  struct Case {
    const char* name;
    std::vector<bool> changes;  // true = press, false = release, all before the first frame
    std::vector<Seen> frames;
  };
  const Case cases[] = {
      {"a quick tap", {true, false}, {{true, false, true}, {false, true, false}, {false, false, false}}},
      {"a quick double tap",
       {true, false, true, false},
       {{true, false, true}, {false, true, false}, {true, false, true}, {false, true, false}}},
      {"a press alone", {true}, {{true, false, true}, {false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    float x = 0;
    for (bool press : c.changes) {
      x += 10;
      press ? in.press({x, 0}) : in.release({x, 0});
    }
    EXPECT_FLOAT_EQ(in.pointerPosition.x, 10) << "the first change is the one seen first";
    for (const Seen& want : c.frames) {
      EXPECT_EQ((Seen{in.pointerDown, in.pointerUp, in.pointerHeld}), want);
      in.endFrame();
    }
  }

  // A burst far beyond what a hand makes still ends released.
  Input in;
  for (int k = 0; k < 50; ++k) {
    in.press({0, 0});
    in.release({0, 0});
  }
  for (int k = 0; k < 20; ++k) in.endFrame();
  EXPECT_FALSE(in.pointerHeld);
}

}  // namespace
