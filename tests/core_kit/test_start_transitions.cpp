/*
 * Covers the kit's start-up and the ways to change scene: the transitioner's fade, the colour fade
 * on its own canvas, the delayed level buttons and the demo that joins them. Most tests load a
 * small scene, step frames one at a time and note the frame at which a state first appears, then
 * compare the distances between those frames. Bounds are a few frames wide where the exact start
 * depends on when a timer is first seen. The transitioner outlives scene loads, so a pointer to it
 * stays good across a switch, while pointers into a scene don't.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core_kit/core_kit_demo.h"
#include "core_kit/core_kit_prefabs.h"
#include "core_kit/dont_destroy.h"
#include "core_kit/n_load_level.h"
#include "core_kit/ox_app_start.h"
#include "core_kit/ox_core.h"
#include "core_kit/ox_loader.h"
#include "core_kit/ox_time.h"
#include "core_kit/ox_transitioner.h"
#include "core_kit/scene_transition.h"
#include "core_kit/transition.h"
#include "kit_fixture.h"
#include "tc/components.h"
#include "tc/log.h"

using kit_test::frames;
using kit_test::Probe;

namespace {

// The pool names its list after the last part of this path, so the tests ask for "star".
constexpr const char* kStar = "Prefabs/test/star";

struct CountingSingleton : OxSingleton<CountingSingleton> {
  // The count is shared by all engines in the process, which is how the test sees a second
  // initialisation.
  static inline int inits = 0;
  void OnInitialize() override { ++inits; }
};

// Two scenes, "Map" and "Level"; the map carries an OxAppStart set up by the test.
struct TwoScenes {
  // The scene builders read the fields below each time a scene loads, so a test can change them
  // between loads. They capture this, so the object has to stay where it was constructed.
  tc::Engine e;
  bool debugMode = false;
  std::vector<OxPool::PoolEntry> pools;
  bool levelHasAppStart = false;
  int mapBuilds = 0;

  TwoScenes() {
    // Prefabs come before any scene load, because OxAppStart needs them when its scene starts.
    registerCoreKitPrefabs(e);
    e.resources().registerPrefab(kStar, [](tc::GameObject&) {});
    e.registerScene("Map", [this](tc::Engine& en) {
      ++mapBuilds;
      en.createObject("MapThing");
      auto* s = en.createObject("Start")->addComponent<OxAppStart>();
      s->debugMode = debugMode;
      s->poolObjects = pools;
    });
    // Registered second, which makes it scene index 1. Without levelHasAppStart the level declares
    // no pools of its own.
    e.registerScene("Level", [this](tc::Engine& en) {
      en.createObject("LevelThing");
      if (levelHasAppStart) en.createObject("Start")->addComponent<OxAppStart>()->poolObjects = pools;
    });
  }
  OxTransitioner* transitioner() { return OxCore::Singleton().Transitioner(); }
  // The transitioner's object is switched on only while it covers the screen, so its active flag
  // serves as the answer.
  bool covered() { return transitioner()->gameObject()->activeSelf(); }
};

float coverAlpha(OxTransitioner* t) {
  auto* c = dynamic_cast<OxCoverTransitioner*>(t);
  // An alpha can't be -1, so a missing cover fails the comparison instead of passing as
  // transparent.
  return c && c->cover ? c->cover->color.a : -1.f;
}

// The draw command a given object made this frame, if any.
const tc::DrawCommand* drawnBy(const tc::DrawList& list, const tc::GameObject* go) {
  for (auto& c : list.commands)
    if (c.source == go) return &c;
  return nullptr;
}

bool coversScreen(const tc::DrawCommand& c, int w, int h) {
  // The corners start far outside any screen, so the first vertex replaces them. A command without
  // vertices keeps these values and counts as not covering.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (auto& v : c.vertices) {
    x0 = std::min(x0, v.pos.x);
    y0 = std::min(y0, v.pos.y);
    x1 = std::max(x1, v.pos.x);
    y1 = std::max(y1, v.pos.y);
  }
  // This compares the bounding box, which is enough for a full-screen rectangle.
  return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(w) && y1 >= static_cast<float>(h);
}

}  // namespace

TEST(OxSingletonInit, InitialisesOncePerEngine) {
  {
    tc::Engine e;
    // Resetting here keeps the counts below independent of anything that touched the singleton
    // earlier.
    CountingSingleton::inits = 0;
    EXPECT_FALSE(CountingSingleton::HasBeenInitialized());
    CountingSingleton::Initialize();
    CountingSingleton::Initialize();
    CountingSingleton& a = CountingSingleton::Singleton();
    EXPECT_EQ(&a, &CountingSingleton::Singleton());
    EXPECT_EQ(CountingSingleton::inits, 1);
    EXPECT_TRUE(CountingSingleton::HasBeenInitialized());
  }
  tc::Engine next;
  EXPECT_FALSE(CountingSingleton::HasBeenInitialized());
  // Singleton() initialises on first use by itself, so the new engine brings the count to 2
  // without a call to Initialize().
  CountingSingleton::Singleton();
  EXPECT_EQ(CountingSingleton::inits, 2);
}

TEST(OxAppStartup, FirstStartBringsTheKitUpOnce) {
  struct Case {
    bool debugMode;
  };
  for (Case c : {Case{false}, Case{true}}) {
    TwoScenes s;
    s.debugMode = c.debugMode;
    s.e.loadSceneNow("Map");
    frames(s.e, 1);
    EXPECT_TRUE(OxCore::HasBeenInitialized());
    EXPECT_EQ(s.e.targetFrameRate, 60);
    EXPECT_TRUE(s.e.screenNeverSleeps);
    EXPECT_EQ(OxDebug::IsActive(), c.debugMode);
    // The debug canvas is created only in debug mode, both as a scene object and as the pointer
    // OxDebug holds.
    EXPECT_EQ(s.e.find("Debug Canvas") != nullptr, c.debugMode);
    EXPECT_EQ(static_cast<bool>(OxDebug::debugCanvas), c.debugMode);
    OxTransitioner* t = s.transitioner();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gameObject()->name, "Transitioner");
    EXPECT_TRUE(t->gameObject()->keptAcrossLoads());
    // Nothing loads per frame here: the transitioner stays clear and hidden.
    EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::In);
    EXPECT_FALSE(s.covered());

    // Loading the map again runs a second OxAppStart. It has to find the kit already up and keep
    // the same transitioner.
    s.e.loadSceneNow("Map");
    frames(s.e, 2);
    EXPECT_EQ(OxCore::Singleton().Transitioner(), t);
    int transitioners = 0;
    // Each comparison adds 0 or 1, so the sum counts the root objects with that name; a second
    // start must not leave two.
    for (tc::GameObject* g : s.e.rootObjects()) transitioners += g->name == "Transitioner";
    EXPECT_EQ(transitioners, 1);
  }
}

TEST(OxAppStartup, PoolsLoadingPerFrameKeepTheScreenCoveredThenFadeIn) {
  struct Case {
    int amount, perFrame;
    bool covers;
  };
  // The same ten copies are loaded in two ways. With 0 per frame they exist as soon as the scene
  // has started, so there is nothing to hide; with 2 per frame the cover stays up for five frames.
  for (Case c : {Case{10, 0, false}, Case{10, 2, true}}) {
    TwoScenes s;
    s.pools = {{kStar, c.amount, false, c.perFrame}};
    s.e.loadSceneNow("Map");
    frames(s.e, 1);
    OxTransitioner* t = s.transitioner();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s.covered(), c.covers) << c.perFrame;
    if (!c.covers) {
      EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::In);
      EXPECT_EQ(OxPool::Singleton().activeListDictionary.at("star")->freeObjects.size(), 10u);
      continue;
    }
    EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::Out);
    // The cover is complete from the first frame. It doesn't fade in here, as that would show the
    // half-loaded scene.
    EXPECT_EQ(t->fadeProgress, 1.f);
    EXPECT_EQ(coverAlpha(t), 1.f);
    tc::DrawList dl;
    s.e.buildDrawList(dl);
    const tc::DrawCommand* cover = drawnBy(dl, dynamic_cast<OxCoverTransitioner*>(t)->cover->gameObject());
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(coversScreen(*cover, dl.screenW, dl.screenH));

    int loadedAt = -1, clearAt = -1;
    // Frame 1 has already run above, so counting goes on from 2. The limit of 80 ends the loop if
    // the cover never clears, and the asserts below then report it.
    for (int f = 2; f < 80 && clearAt < 0; ++f) {
      frames(s.e, 1);
      if (loadedAt < 0 && t->LoadProgress() == 1) loadedAt = f;
      // As long as loading goes on the fade must not start, so both the state and the cover are
      // checked on each of these frames.
      if (loadedAt < 0) {
        EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::Out) << "frame " << f;
        EXPECT_TRUE(s.covered());
      }
      if (t->fadeState == OxTransitioner::FadeType::In) clearAt = f;
    }
    ASSERT_GT(loadedAt, 0);
    ASSERT_GT(clearAt, 0);
    EXPECT_FALSE(s.covered());
    // Five frames of loading, then the 30-frame fade-in (and a frame or two to notice).
    EXPECT_GE(clearAt - loadedAt, 30);
    EXPECT_LE(clearAt - loadedAt, 33);
  }
}

TEST(OxTransitionerFade, FadeToSceneCoversInThirtyFramesSwitchesAndUncovers) {
  struct Case {
    std::function<void()> order;
    std::string orderLog;
    std::string switchLog;  // by index there is no name to log
  };
  // The level can be ordered by name or by index. An order by index has no name to log, so only
  // the general switch message is expected.
  const Case cases[] = {
      {[] { OxCore::Singleton().FadeToScene(std::string("Level")); }, "Fade Order Level", "Scene Switch: Level"},
      {[] { OxCore::Singleton().FadeToScene(1); }, "", "Scene Switch: "},
  };
  for (const auto& c : cases) {
    TwoScenes s;
    s.pools = {{kStar, 3, false, 0}};
    s.e.loadSceneNow("Map");
    frames(s.e, 1);
    OxTransitioner* t = s.transitioner();
    ASSERT_NE(t, nullptr);
    Probe game("game"), ui("ui"), system("system");
    // One repeating timer in each time space, so that the switch can be seen to treat the spaces
    // differently.
    OxTime::Add(TimeSpaceType::Game, game.d(&Probe::tick), 0, 0);
    OxTime::Add(TimeSpaceType::UI, ui.d(&Probe::tick), 0, 0);
    OxTime::Add(TimeSpaceType::System, system.d(&Probe::tick), 0, 0);
    // A Game pause must not stall the transition: it runs in the System space.
    OxTime::Pause(TimeSpaceType::Game);

    // Capturing starts before the order so that its message is caught.
    tc::LogCapture logs;
    c.order();
    if (!c.orderLog.empty()) {
      EXPECT_TRUE(logs.contains(c.orderLog));
    }
    EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::Transition);
    EXPECT_TRUE(s.covered());

    int firstMove = -1, full = -1;
    // Counting from the first frame that moves leaves out the frame in which the timer is merely
    // registered. From first movement to full cover, both included, must be 30 frames.
    for (int f = 1; f <= 40 && full < 0; ++f) {
      frames(s.e, 1);
      if (firstMove < 0 && t->fadeProgress > 0) firstMove = f;
      if (t->fadeProgress == 1) full = f;
      // The cover's alpha must follow the progress on each frame, not only at the two ends.
      EXPECT_FLOAT_EQ(coverAlpha(t), t->fadeProgress);
    }
    ASSERT_GT(full, 0);
    EXPECT_EQ(full - firstMove + 1, 30);
    EXPECT_TRUE(logs.contains(c.switchLog));
    // The loop stopped on the frame that reached full progress, so the scene has changed within
    // that same frame, behind a closed cover.
    EXPECT_EQ(s.e.activeSceneName(), "Level");
    EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::Out);
    // The targets are emptied after the switch, so a later fade can't pick up an old destination.
    EXPECT_EQ(t->targetSceneId, -1);
    EXPECT_EQ(t->targetSceneName, "");
    // The map's pool is cleared with its scene, and this level declares none.
    EXPECT_EQ(OxPool::GetNew("star"), nullptr);

    const int uiCalls = ui.calls, systemCalls = system.calls;
    int clearAt = -1;
    for (int f = 1; f <= 40 && clearAt < 0; ++f) {
      frames(s.e, 1);
      if (t->fadeState == OxTransitioner::FadeType::In) clearAt = f;
    }
    // Nothing has to be loaded, so the way out is just the 30-frame fade and up to three frames to
    // get going.
    EXPECT_GE(clearAt, 30);
    EXPECT_LE(clearAt, 33);
    EXPECT_FALSE(s.covered());
    EXPECT_EQ(t->fadeProgress, 0.f);
    EXPECT_EQ(ui.calls, uiCalls);          // dropped with the old scene
    EXPECT_GT(system.calls, systemCalls);  // still running
    // The Game timer was silent because of the pause. Resuming and running on shows that the
    // switch really removed it.
    OxTime::Resume(TimeSpaceType::Game);
    frames(s.e, 3);
    EXPECT_EQ(game.calls, 0);
  }
}

TEST(OxTransitionerFade, WaitsForTheLoadersOfTheNextScene) {
  TwoScenes s;
  s.levelHasAppStart = true;
  s.e.loadSceneNow("Map");
  frames(s.e, 1);
  // The pool is declared after the map has loaded, so only the level picks it up. Twenty copies at
  // one per frame keep its loader busy for twenty frames.
  s.pools = {{kStar, 20, false, 1}};  // the level fills its pool one copy per frame
  OxTransitioner* t = s.transitioner();
  t->FadeToScene("Level");
  int switchedAt = -1, clearAt = -1;
  for (int f = 1; f < 200 && clearAt < 0; ++f) {
    frames(s.e, 1);
    if (switchedAt < 0 && s.e.activeSceneName() == "Level") switchedAt = f;
    // Until the level's loaders report 1, the transitioner has to stay in its covered state.
    if (switchedAt > 0 && t->LoadProgress() < 1) {
      EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::Out) << f;
    }
    if (switchedAt > 0 && t->fadeState == OxTransitioner::FadeType::In) clearAt = f;
  }
  ASSERT_GT(switchedAt, 0);
  // Twenty frames of loading behind the cover before the 30-frame fade-in.
  EXPECT_GE(clearAt - switchedAt, 50);
  EXPECT_LE(clearAt - switchedAt, 55);
  EXPECT_NE(OxPool::GetNew("star"), nullptr);
}

TEST(ColourFade, CoversByHalfTheDurationSwitchesAndUncovers) {
  struct Case {
    const char* via;
    std::function<void(tc::Engine&)> start;
  };
  // Both entries must meet the same frame bounds. The second gives no duration or colour, so it
  // also checks that the component's defaults amount to a one-second fade.
  const Case cases[] = {
      {"Transition.LoadLevel", [](tc::Engine&) { Transition::LoadLevel("Level", 1.0f, tc::Color::black()); }},
      {"SceneTransition",
       [](tc::Engine& e) {
         auto* st = e.createObject("Play")->addComponent<SceneTransition>();
         st->scene = "Level";
         st->PerformTransition();
       }},
  };
  for (const auto& c : cases) {
    TwoScenes s;
    s.e.loadSceneNow("Map");
    frames(s.e, 1);
    c.start(s.e);
    ASSERT_TRUE(Transition::m_canvas) << c.via;
    tc::GameObject* canvas = Transition::m_canvas.get();
    // The order of the children matters because later ones draw on top: background first, the
    // loading text above it, and the fading overlay over both.
    ASSERT_EQ(canvas->transform().childCount(), 3);
    EXPECT_EQ(canvas->transform().child(0)->name, "Background Layer");
    EXPECT_EQ(canvas->transform().child(1)->name, "Loading Image(Clone)");
    EXPECT_EQ(canvas->transform().child(2)->name, "Transition");
    // This borrowed pointer dies with the canvas, so the loop checks m_canvas on each frame before
    // using it.
    tc::GameObject* overlay = Transition::m_overlay.get();

    float last = 0;
    int fullAt = -1, switchedAt = -1, goneAt = -1;
    bool switchedBeforeFull = false, sawLoadingText = false;
    for (int f = 1; f <= 90 && goneAt < 0; ++f) {
      frames(s.e, 1);
      if (s.e.activeSceneName() == "Level" && switchedAt < 0) {
        switchedAt = f;
        // fullAt is updated further down, so a switch in the very frame that reaches full alpha
        // would also count as too early. The load has to come at least one frame later.
        switchedBeforeFull = fullAt < 0;
        // The load went past the transitioner too: it checks for loaders of the new scene.
        EXPECT_TRUE(OxTime::Singleton().timeDictionary.contains(
            Ox::VoidDelegate::bind(s.transitioner(), &OxTransitioner::CheckForLoad)))
            << c.via;
      }
      if (!Transition::m_canvas) {
        goneAt = f;
        break;
      }
      const float a = overlay->getComponent<tc::Image>()->color.a;
      if (fullAt < 0) {
        EXPECT_GE(a, last) << c.via << " frame " << f;
        // The overlay's colour alone doesn't prove that the screen is hidden, so the draw commands
        // of the full frame are checked for opacity and size as well.
        if (a == 1) {
          fullAt = f;
          tc::DrawList dl;
          s.e.buildDrawList(dl);
          const tc::DrawCommand* cmd = drawnBy(dl, overlay);
          ASSERT_NE(cmd, nullptr);
          EXPECT_FLOAT_EQ(cmd->vertices[0].color.a, 1);
          EXPECT_TRUE(coversScreen(*cmd, dl.screenW, dl.screenH));
        }
      } else if (switchedAt > 0) {
        // After the switch the alpha may only fall. The frames between full cover and the switch
        // are not compared.
        EXPECT_LE(a, last) << c.via << " frame " << f;
      }
      // Frame 10 lies within the first half, while the overlay is still partly transparent and the
      // loading text can be seen through it.
      if (f == 10) {
        tc::DrawList dl;
        s.e.buildDrawList(dl);
        for (auto& cmd : dl.commands)
          sawLoadingText |= cmd.kind == tc::DrawCommand::Kind::Text && cmd.text == "Loading...";
      }
      last = a;
    }
    // Half of one second at 60 frames per second, give or take the frame of the call.
    EXPECT_GE(fullAt, 29) << c.via;
    EXPECT_LE(fullAt, 31) << c.via;
    EXPECT_FALSE(switchedBeforeFull) << c.via;
    // The cover must not linger: the new scene has to be there within two frames of full alpha.
    EXPECT_LE(switchedAt - fullAt, 2) << c.via;
    EXPECT_GE(goneAt, 59) << c.via;
    EXPECT_LE(goneAt, 64) << c.via;
    EXPECT_TRUE(sawLoadingText) << c.via;
    EXPECT_EQ(s.e.find("TransitionCanvas"), nullptr);
    EXPECT_NE(s.e.find("LevelThing"), nullptr);
    tc::DrawList after;
    s.e.buildDrawList(after);
    // The level has nothing to draw, so any command left over would belong to a fade that did not
    // clean up.
    EXPECT_TRUE(after.commands.empty());
    // The load still went past the transitioner, which stays clear.
    EXPECT_EQ(s.transitioner()->fadeState, OxTransitioner::FadeType::In);
    EXPECT_FALSE(s.covered());
  }
}

TEST(OxLoaderTicks, ExecutesOrdersPerTickUntilDone) {
  struct Case {
    float timePerLoad;
    int perLoad, maxOrders;
    std::vector<int> perFrame;  // orders done in each frame after the first pass
  };
  // Columns are time per load, orders per load, total orders and the expected count per frame. Ten
  // orders at three a frame give 3, 3, 3 and a last 1. With 0.25 s per load and frames of 0.125 s,
  // a load falls on every second frame.
  const Case cases[] = {
      {0, 3, 10, {3, 3, 3, 1, 0}},
      {0, 1, 3, {1, 1, 1, 0}},
      {0.25f, 2, 5, {0, 2, 0, 2, 0, 1, 0}},  // every second frame of 0.125 s
      {0, 2, 0, {0, 0}},                     // nothing to do: done at once
  };
  for (const auto& c : cases) {
    tc::Engine e;
    struct Orders : Ox::LifeToken {
      std::vector<int> seen;
      void order(int i) { seen.push_back(i); }
    } orders;
    OxLoader loader;
    loader.Set(c.timePerLoad, c.perLoad, c.maxOrders, Ox::IntDelegate::bind(&orders, &Orders::order));
    loader.Start();
    // The first frame only sees the loader's timer and is left out of the table.
    frames(e, 1, 0.125f);
    std::vector<int> got;
    for (size_t i = 0; i < c.perFrame.size(); ++i) {
      size_t before = orders.seen.size();
      frames(e, 1, 0.125f);
      got.push_back(static_cast<int>(orders.seen.size() - before));
    }
    EXPECT_EQ(got, c.perFrame) << c.perLoad << "/" << c.maxOrders;
    // This holds for zero orders too: a loader with nothing to do counts as finished, so nobody
    // waits for it.
    EXPECT_EQ(loader.Progress(), 1.f);
    // Each order receives its own index, rising from 0 without gaps or repeats, so a receiver can
    // use it to address its items.
    for (int i = 0; i < static_cast<int>(orders.seen.size()); ++i) EXPECT_EQ(orders.seen[static_cast<size_t>(i)], i);
  }
}

namespace {
struct MessageLog : tc::Component {
  std::vector<std::string> got;
  // The text arrives as a view, so it is stored as a string that lasts beyond the call.
  void onMessage(std::string_view m) override { got.emplace_back(m); }
};
}  // namespace

TEST(NLoadLevelButtons, LoadRestartOpenAndStartAfterTheirDelay) {
  tc::Engine e;
  int levelBuilds = 0, mapBuilds = 0;
  std::string opened;
  // The address is recorded instead of being opened, so the test needs no browser.
  e.platform().openURL = [&](const std::string& u) { opened = u; };
  e.registerScene("Map", [&](tc::Engine& en) {
    ++mapBuilds;
    tc::GameObject* gc = en.createObject("Controller");
    // The tag and the audio source are there for the button script, which is not handed either;
    // the asserts below check that it found both.
    gc->tag = "GameController";
    gc->addComponent<MessageLog>();
    gc->addComponent<tc::AudioSource>();
    auto* n = en.createObject("Buttons")->addComponent<NLoadLevel>();
    n->loadDelay = 0.5f;
    n->levelName = "Level";
    n->urlName = "https://example.invalid/store";
    n->soundLoad = std::make_shared<tc::AudioClip>();
    // Silent samples give the clip some length, so that playing it occupies a mixer voice.
    n->soundLoad->samples.assign(size_t{44100} * 2, 0.f);
  });
  e.registerScene("Level", [&](tc::Engine&) { ++levelBuilds; });
  e.loadSceneNow("Map");
  frames(e, 1);
  auto* n = e.findObjectOfType<NLoadLevel>();
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(n->gameController);
  ASSERT_TRUE(n->soundSource);

  n->StartGame();
  // The message arrives without a frame being run: starting the game does not wait for loadDelay
  // as the other buttons do.
  EXPECT_EQ(e.find("Controller")->getComponent<MessageLog>()->got, (std::vector<std::string>{"StartGame"}));

  n->LoadURL();
  EXPECT_GT(e.mixer().voiceCount(), 0u);
  // Half a second is 30 frames, so after 29 nothing may have been opened, and two more bring it
  // past the delay.
  frames(e, 29);
  EXPECT_EQ(opened, "");
  frames(e, 2);
  EXPECT_EQ(opened, "https://example.invalid/store");

  n = e.findObjectOfType<NLoadLevel>();
  // Restarting from a stopped clock must put the time scale back to 1 at once, before the delay
  // has run out.
  e.time().timeScale = 0;
  n->RestartLevel();
  EXPECT_EQ(e.time().timeScale, 1.f);
  frames(e, 32);
  EXPECT_EQ(mapBuilds, 2);

  // The restart rebuilt the map and destroyed the old buttons, so the component has to be looked
  // up again.
  n = e.findObjectOfType<NLoadLevel>();
  frames(e, 1);
  n->LoadLevel();
  frames(e, 29);
  EXPECT_EQ(levelBuilds, 0);
  // Frame 29 is still too early; three more cover the delay and the load itself.
  frames(e, 3);
  EXPECT_EQ(levelBuilds, 1);
  EXPECT_EQ(e.activeSceneName(), "Level");
}

TEST(DontDestroyMarker, KeepsItsObjectOnceItsSceneStarts) {
  tc::Engine e;
  e.registerScene("A", [](tc::Engine& en) {
    en.createObject("Keeper")->addComponent<DontDestroy>();
    en.createObject("Passer");
  });
  e.registerScene("B", [](tc::Engine&) {});
  e.loadSceneNow("A");
  // The object is marked as kept when its component starts, so a frame has to run before the next
  // load. "Passer" has no marker and shows that the load does remove ordinary objects.
  frames(e, 1);
  e.loadSceneNow("B");
  EXPECT_NE(e.find("Keeper"), nullptr);
  EXPECT_EQ(e.find("Passer"), nullptr);
}

namespace {
// Returns the first match, or null when there is none, which the callers assert on before
// clicking.
tc::Button* buttonNamed(tc::Engine& e, const std::string& name) {
  for (tc::Button* b : e.findObjectsOfType<tc::Button>())
    if (b->gameObject()->name == name) return b;
  return nullptr;
}
}  // namespace

TEST(CoreKitDemo, ItsButtonsChangeSceneThroughBothFades) {
  tc::Engine e;
  const std::string first = registerCoreKitDemo(e);
  e.loadSceneNow(first);
  frames(e, 60);  // the covered pool load and its fade-in
  // The transitioner is kept across loads, so this one pointer serves for both scene changes
  // below.
  OxTransitioner* t = OxCore::Singleton().Transitioner();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::In);
  EXPECT_NE(e.find("Debug Canvas"), nullptr);

  tc::Button* fade = buttonNamed(e, std::string("Colour fade to ") + kKitDemoSceneB);
  ASSERT_NE(fade, nullptr);
  fade->click();
  // Half of the colour fade is about 30 frames, so after 40 the scene has changed while the
  // overlay is still going. Sixty more see the canvas gone.
  frames(e, 40);
  EXPECT_EQ(e.activeSceneName(), kKitDemoSceneB);
  frames(e, 60);
  EXPECT_EQ(e.find("TransitionCanvas"), nullptr);
  EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::In);

  tc::Button* back = buttonNamed(e, std::string("Transitioner to ") + kKitDemoSceneA);
  ASSERT_NE(back, nullptr);
  back->click();
  // The transitioner covers in 30 frames and then switches, so 35 are enough to arrive. The next
  // 60 leave room for loading the pool again and for the fade-in.
  frames(e, 35);
  EXPECT_EQ(e.activeSceneName(), kKitDemoSceneA);
  frames(e, 60);
  EXPECT_EQ(t->fadeState, OxTransitioner::FadeType::In);
  // Leaving the first scene cleared its pool, so getting a star here shows that coming back
  // declared and filled it anew.
  EXPECT_NE(OxPool::GetNew("star"), nullptr);
}
