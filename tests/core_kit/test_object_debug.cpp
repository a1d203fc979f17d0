/*
 * Exercises the object wrapper, the on-screen debug canvas and the UI outline inside a live
 * engine. The wrapper tests compare its cached values with the real transform and sprite, then
 * step frames to watch its timers run, pause and go away with their owner. The canvas tests share
 * a fixture that brings debugging up first, since the canvas they read is created by that
 * start-up. Timers miss the frame that first sees them, which is why three frames give two ticks
 * here.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "core_kit/core_kit_prefabs.h"
#include "core_kit/ox_debug.h"
#include "core_kit/ox_debug_canvas.h"
#include "core_kit/ox_object.h"
#include "core_kit/ox_time.h"
#include "core_kit/ox_ui_gizmo.h"
#include "kit_fixture.h"
#include "tc/components.h"

using kit_test::frames;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A wrapper whose colour is its sprite's, as a game piece would have it.
class Tinted : public OxObject {
 public:
  int ticks = 0, ons = 0, offs = 0;
  // A wrapper without a sprite reads as clear, and setting its colour does nothing, so neither
  // call requires the renderer.
  tc::Color GetColor() override {
    auto* sr = gameObject()->getComponent<tc::SpriteRenderer>();
    return sr ? sr->color : tc::Color::clear();
  }
  void SetColor(tc::Color c) override {
    if (auto* sr = gameObject()->getComponent<tc::SpriteRenderer>()) sr->color = c;
  }
  void tick() { ++ticks; }
  void on() { ++ons; }
  void off() { ++offs; }
  Ox::VoidDelegate d(void (Tinted::*m)()) { return Ox::VoidDelegate::bind(this, m); }
};

// The transform and sprite get their values before Tinted is added, so they are in place whenever
// the wrapper first reads them. The three axes share one scale because the wrapper reports scale
// as a single number.
Tinted* makeTinted(tc::Engine& e) {
  tc::GameObject* go = e.createObject("Piece");
  go->transform().setLocalPosition({1, 2, 3});
  go->transform().setLocalScale({2, 2, 2});
  go->addComponent<tc::SpriteRenderer>()->color = tc::Color(0.5f, 0.25f, 1, 1);
  return go->addComponent<Tinted>();
}

}  // namespace

TEST(OxObjectWrapper, CachesLocalValuesAndProjectsOnRequest) {
  tc::Engine e;
  Tinted* t = makeTinted(e);
  tc::Transform& tr = t->transform();
  EXPECT_EQ(t->Position(), (tc::Vec3{1, 2, 3}));
  EXPECT_EQ(t->Scale(), 2.f);
  EXPECT_EQ(t->Color(), tc::Color(0.5f, 0.25f, 1, 1));

  // Setting a coordinate changes the cache alone; Project() writes it to the transform. With
  // AutoProjection on, each of the setters below writes through at once.
  t->x(5);
  EXPECT_EQ(tr.localPosition().x, 1.f);  // cached only
  t->Project();
  EXPECT_EQ(tr.localPosition(), (tc::Vec3{5, 2, 3}));
  t->AutoProjection(true);
  t->y(-4);
  EXPECT_EQ(tr.localPosition(), (tc::Vec3{5, -4, 3}));
  t->Scale(0.5f);
  EXPECT_EQ(tr.localScale(), (tc::Vec3{0.5f, 0.5f, 0.5f}));
  t->Color(tc::Color::white());
  EXPECT_EQ(t->gameObject()->getComponent<tc::SpriteRenderer>()->color, tc::Color::white());

  struct Turn {
    float radians, degrees;
  };
  // Radians count clockwise while the engine's z angle counts the other way, so the sign flips:
  // pi/2 becomes -90 degrees and -pi becomes 180. Reading back must return the radians that were
  // set.
  for (Turn c : {Turn{kPi / 2, -90}, Turn{-kPi, 180}, Turn{0, 0}}) {
    t->RotationByRadians(c.radians);
    EXPECT_NEAR(tr.localEulerZ(), c.degrees, 1e-3f) << c.radians;
    EXPECT_NEAR(t->RotationByRadians(), c.radians, 1e-5f) << c.radians;
  }
}

TEST(OxObjectWrapper, OwnsItsTimersInItsOwnSpace) {
  tc::Engine e;
  Tinted* t = makeTinted(e);
  EXPECT_EQ(t->TimeSpace(), OxTime::GetTimeSpaceOf(TimeSpaceType::Game));
  // The space is chosen before any timer is added, so both the timer and the flash below land in
  // the UI space that is paused later.
  t->TimeSpaceType(TimeSpaceType::UI);
  EXPECT_EQ(t->TimeSpace(), OxTime::GetTimeSpaceOf(TimeSpaceType::UI));
  t->AddTimer(t->d(&Tinted::tick), 0, 0);
  // A flash calls its first delegate at once, so ons is 1 before any frame has run.
  t->AddFlash(t->d(&Tinted::on), t->d(&Tinted::off), 1.0f / 60, 0);
  EXPECT_EQ(t->ons, 1);
  frames(e, 3);
  EXPECT_EQ(t->ticks, 2);
  // The timer listing names the object that owns the timer, which makes an entry traceable to its
  // piece.
  EXPECT_EQ(OxTime::Singleton().TimeInfoList().at(0).baseObject, "Piece");
  OxTime::Pause(TimeSpaceType::UI);
  frames(e, 3);
  EXPECT_EQ(t->ticks, 2);
  OxTime::Resume(TimeSpaceType::UI);

  t->RemoveTimerOrFlash(t->d(&Tinted::tick));
  // Two delegates were registered, the tick and the flash; removing the tick must leave the flash
  // alone.
  EXPECT_EQ(t->delegateList.size(), 1u);
  frames(e, 2);
  EXPECT_EQ(t->ticks, 2);

  // Not pooled: Deactivate drops the rest and switches the object off.
  const int offs = t->offs;
  // Dropping the running flash calls its off delegate one last time, so a piece is not left in its
  // lit state.
  t->Deactivate();
  EXPECT_EQ(t->offs, offs + 1);
  EXPECT_FALSE(t->gameObject()->activeSelf());
  EXPECT_EQ(OxTime::Singleton().flashDictionary.size(), 0u);

  // Destroyed with timers still registered: they go with it.
  Tinted* u = makeTinted(e);
  u->AddTimer(u->d(&Tinted::tick), 0.5f, 0);
  e.destroy(u->gameObject());
  frames(e, 1);
  EXPECT_EQ(OxTime::Singleton().timeDictionary.size(), 0u);
}

namespace {
// Prefabs are registered and debugging switched on before Initialize(), which creates the canvas.
// The raw pointer is borrowed from OxDebug and is valid while this test's engine lives. One frame
// runs so that the canvas has started before a test reads it.
struct DebugFixture : ::testing::Test {
  tc::Engine e;
  OxDebugCanvas* canvas = nullptr;
  void SetUp() override {
    registerCoreKitPrefabs(e);
    OxDebug::IsActive(true);
    OxDebug::Initialize();
    canvas = OxDebug::debugCanvas.get();
    frames(e, 1);
  }
  std::string text() { return canvas->textField->text; }
};
}  // namespace

TEST_F(DebugFixture, KeepsTheLatestThirtyLinesShownNewestFirst) {
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(e.find("Debug Canvas"), nullptr);
  EXPECT_TRUE(e.find("Debug Canvas")->keptAcrossLoads());
  EXPECT_EQ(text(), "D");
  EXPECT_EQ(canvas->backer->size, (tc::Vec2{40, 40}));
  EXPECT_EQ(canvas->backer->anchoredPosition, (tc::Vec2{-290, 70}));

  for (int i = 1; i <= 31; ++i) OxDebug::AddToDebugCanvas("line " + std::to_string(i));
  ASSERT_EQ(canvas->_TextList.size(), 30u);
  EXPECT_EQ(canvas->_TextList.front(), "line 2");
  EXPECT_EQ(text(), "D");  // stored, not shown while hidden

  canvas->ShowCanvas();
  // The stored order is reversed for display. The first 16 characters are two seven-letter lines
  // with their line breaks, and the last line has no break after it.
  EXPECT_EQ(text().substr(0, 16), "line 31\nline 30\n");
  EXPECT_EQ(text().substr(text().size() - 6), "line 2");
  EXPECT_EQ(canvas->backer->size, (tc::Vec2{620, 200}));
  EXPECT_EQ(canvas->backer->anchoredPosition, (tc::Vec2{0, -10}));
  // While the canvas is shown, a new line appears at once without another call to show it.
  canvas->Add("line 32");
  EXPECT_EQ(text().substr(0, 8), "line 32\n");

  // The background doubles as the button: a click on the open canvas folds it back to the single
  // letter.
  canvas->backer->gameObject()->getComponent<tc::Button>()->click();
  EXPECT_TRUE(canvas->isHidden);
  EXPECT_EQ(text(), "D");
  canvas->ToggleCanvas();
  EXPECT_FALSE(canvas->isHidden);
}

TEST_F(DebugFixture, FrameCounterColoursByRate) {
  struct Case {
    float fps;
    const char* text;
    tc::Color color;
  };
  const Case cases[] = {{8, "8.00 FPS / 60", {1, 0, 0, 1}},
                        {25, "25.00 FPS / 60", {1, 0.92f, 0.016f, 1}},
                        {60, "60.00 FPS / 60", {0, 1, 0, 1}}};
  for (const auto& c : cases) {
    // Each rate runs for over a second, for example 9 frames of 1/8 s or 72 of 1/60 s, so the
    // reading can settle on the new rate before text and colour are checked. 8 is red, 25 yellow
    // and 60 green.
    frames(e, static_cast<int>(c.fps * 1.2f), 1 / c.fps);
    EXPECT_EQ(canvas->fpsTextField->text, c.text);
    EXPECT_EQ(canvas->fpsTextField->color, c.color) << c.fps;
  }
  // A stopped game clock does not stop the counter.
  e.time().timeScale = 0;
  // The last table row left this very text behind. Clearing it makes the check below prove a fresh
  // update within 40 frames, about 0.67 s of unscaled time.
  canvas->fpsTextField->text.clear();
  frames(e, 40);
  EXPECT_EQ(canvas->fpsTextField->text, "60.00 FPS / 60");
}

TEST(OxUIGizmoOutline, DrawsFourEdgesOnlyWhileDebugging) {
  // Each pass has an engine of its own, and the debug flag is set before the gizmo is added, so no
  // edges carry over from the first pass.
  for (bool debugging : {true, false}) {
    tc::Engine e;
    OxDebug::IsActive(debugging);
    tc::GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
    tc::GameObject* panel = e.createObject("Panel", canvas);
    panel->addComponent<tc::UIRect>()->size = {200, 100};
    panel->addComponent<OxUIGizmo>();
    frames(e, 2);
    tc::DrawList dl;
    e.buildDrawList(dl);
    int edges = 0;
    for (auto& cmd : dl.commands) {
      // A draw command may have no source object, so that is tested before its name is read.
      if (cmd.source && cmd.source->name == "Gizmo Edge") {
        ++edges;
        EXPECT_EQ(cmd.vertices[0].color, (tc::Color{0, 1, 0.2f, 1}));
      }
    }
    EXPECT_EQ(edges, debugging ? 4 : 0);
  }
}
