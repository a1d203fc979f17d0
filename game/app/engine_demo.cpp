/*
 * Builds a small scene whose pictures are drawn in code rather than loaded. The drawing runs once
 * on a worker thread and its result sits in one shared future guarded by a mutex; whatever needs a
 * sprite goes through demoArt(), which starts the work if necessary and blocks until it is done.
 * The crate prefab has to be registered before the scene is built, because the board instantiates
 * it by name and leaves a cell empty when that yields null. Once running, one component hops board
 * crates from a coroutine and another writes button clicks into a text.
 */
#include "engine_demo.h"

#include <array>
#include <future>
#include <mutex>
#include <string>

#include "demo_art.h"
#include "tc/components.h"
#include "tc/coroutine.h"

namespace tc {
namespace {

constexpr int kColumns = 6, kRows = 6;
constexpr float kCell = 0.96f;   // world units between cell centres
constexpr float kBoardY = 0.2f;  // board centre
constexpr float kCrateSize = 0.9f;

// The position here is the colour number used by crateSprite. The size 6 is repeated in
// DemoArt::crates, in the random pick for the board and in the wave loop, so a new colour means
// changing all of them.
const std::array<Color, 6> kToyColors = {
    Color::rgba8(58, 134, 255),  // blue
    Color::rgba8(76, 196, 86),   // green
    Color::rgba8(255, 150, 40),  // orange
    Color::rgba8(160, 96, 232),  // purple
    Color::rgba8(236, 66, 72),   // red
    Color::rgba8(255, 206, 48),  // yellow
};

struct DemoArt {
  std::array<std::shared_ptr<Sprite>, 6> crates;
  std::shared_ptr<Sprite> tray, button;
};

DemoArt drawDemoArt() {
  DemoArt art;
  for (size_t i = 0; i < art.crates.size(); ++i) art.crates[i] = Sprite::whole(demo_art::crate(kToyColors[i]), "crate");
  art.tray = Sprite::whole(
      demo_art::panel(300, 300, 26, Color::rgba8(18, 22, 44, 170), Color::rgba8(120, 140, 220, 200), 4), "tray");
  art.button =
      Sprite::whole(demo_art::panel(420, 130, 40, Color::rgba8(255, 150, 40), Color::rgba8(150, 70, 10), 6), "button");
  return art;
}

// Drawn once per process: pictures belong to no engine, so runs and tests share them.
std::mutex gArtMutex;
std::shared_future<DemoArt> gArt;

const DemoArt& demoArt() {
  startDrawingDemoArt();
  std::shared_future<DemoArt> f;
  {
    // The lock covers only the copy of the future. Waiting in get() while holding it would block
    // other threads in startDrawingDemoArt for the whole drawing.
    std::lock_guard lock(gArtMutex);
    f = gArt;
  }
  return f.get();  // the shared state lives on in gArt, so the reference stays valid
}

// The index is not checked: color must be 0 to 5. The first call may wait for the drawing to
// finish.
std::shared_ptr<Sprite> crateSprite(int color) { return demoArt().crates[static_cast<size_t>(color)]; }

GameObject* uiObject(Engine& e, const std::string& name, GameObject* parent, Vec2 size, Vec2 anchor, Vec2 pos) {
  GameObject* go = e.createObject(name, parent);
  auto* r = go->addComponent<UIRect>();
  r->size = size;
  r->anchored = true;
  r->anchor = anchor;
  r->anchoredPosition = pos;
  return go;
}

Text* addText(GameObject* go, const std::string& text, int size, bool bold, Color color,
              Color outline = Color::clear()) {
  auto* t = go->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = bold;
  t->color = color;
  t->outlineColor = outline;
  return t;
}

}  // namespace

void startDrawingDemoArt() {
  std::lock_guard lock(gArtMutex);
  // The future is invalid only until the first call, so repeated calls start nothing new. The
  // async policy forces a separate thread instead of drawing lazily inside get().
  if (!gArt.valid()) gArt = std::async(std::launch::async, drawDemoArt).share();
}

void ClickCounter::start() {
  // The Button must already be on this object when start runs; without one, no click is ever
  // counted.
  if (auto* b = gameObject()->getComponent<Button>()) b->addListener([this] { count(); });
}

void ClickCounter::count() {
  ++clicks;
  if (label) label->text = "Clicks: " + std::to_string(clicks);
}

void CrateHopper::start() { startCoroutine(hop()); }

Task CrateHopper::hop() {
  while (true) {
    co_await wait::seconds(interval);
    // Going back to the top reaches the wait again, so an empty list costs one check per interval
    // and does not spin.
    if (crates.empty()) continue;
    // The upper bound is taken as exclusive: 36 crates give an index from 0 to 35.
    auto& ref = crates[static_cast<size_t>(engine().random().range(0, static_cast<int>(crates.size())))];
    GameObject* c = ref.get();
    // A crate still in motion is skipped because its current position would be stored as rest, and
    // it would then settle away from its cell.
    if (!c || engine().tweens().isTweening(c)) continue;
    // Up and back down again: a one-shot ping-pong would stop halfway, so two steps.
    const Vec3 rest = c->transform().localPosition();
    engine().tweens().moveTo(c, rest + Vec3{0, 0.28f, 0}).time(0.16f).ease(Ease::EaseOutQuad).local().named("hop");
    co_await wait::seconds(0.16f);
    // The crate may have been destroyed during the wait, and c is a raw pointer, so the Ref is
    // tested again before c is used. It refers into the list, whose elements must stay in place
    // meanwhile.
    if (!ref) continue;
    engine().tweens().moveTo(c, rest).time(0.3f).ease(Ease::EaseOutBounce).local().named("hop");
  }
}

void registerEngineDemoPrefabs(Engine& engine) {
  engine.resources().registerPrefab(kDemoCratePrefab, [](GameObject& root) {
    auto* sr = root.addComponent<SpriteRenderer>();
    sr->sprite = crateSprite(0);
    sr->size = Vec2{kCrateSize, kCrateSize};
    sr->sortingOrder = 1;
    root.addComponent<BoxCollider2D>()->size = {kCrateSize, kCrateSize};
  });
}

void buildEngineDemo(Engine& e) {
  GameObject* camGo = e.createObject("Main Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->addComponent<Camera>();
  cam->orthographicSize = 6.4f;
  cam->backgroundColor = Color::rgba8(34, 40, 72);

  // The board: a see-through tray with a crate in every cell.
  GameObject* board = e.createObject("Board");
  board->transform().setPosition({0, kBoardY, 0});
  auto* tray = board->addComponent<SpriteRenderer>();
  tray->sprite = demoArt().tray;
  // Both sides come to 6 * 0.96 + 0.3 = 6.06. The outer crates reach 2.4 + 0.45 = 2.85 from the
  // centre and the tray 3.03, which leaves a rim of 0.18.
  tray->size = Vec2{kColumns * kCell + 0.3f, kRows * kCell + 0.3f};
  tray->sortingOrder = 0;

  auto* hopper = board->addComponent<CrateHopper>();
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j) {
      GameObject* c = e.instantiate(kDemoCratePrefab, board);
      if (!c) continue;
      // Centres the grid on the board: columns run from x = -2.4 to 2.4, and row 0 is the top one
      // at y = 2.4, with later rows going down.
      c->transform().setLocalPosition({(static_cast<float>(j) - (kColumns - 1) / 2.0f) * kCell,
                                       ((kRows - 1) / 2.0f - static_cast<float>(i)) * kCell, 0});
      c->getComponent<SpriteRenderer>()->sprite = crateSprite(e.random().range(0, 6));
      hopper->crates.emplace_back(c);
    }

  // Above the board, one crate of each colour bobs and sways in a wave, forever.
  GameObject* wave = e.createObject("Wave");
  wave->transform().setPosition({0, 3.85f, 0});
  for (int k = 0; k < 6; ++k) {
    GameObject* c = e.createObject("WaveCrate" + std::to_string(k), wave);
    auto* sr = c->addComponent<SpriteRenderer>();
    sr->sprite = crateSprite(k);
    sr->size = Vec2{0.6f, 0.6f};
    // The six crates stand from x = -2 to 2. Starting at -0.1 and rising by 0.2 keeps the bob
    // centred on the parent's height.
    const Vec3 rest{(static_cast<float>(k) - 2.5f) * 0.8f, -0.1f, 0};
    c->transform().setLocalPosition(rest);
    c->transform().setLocalEulerZ(-10);
    e.tweens()
        .moveTo(c, rest + Vec3{0, 0.2f, 0})
        .time(0.7f)
        .delay(0.12f * static_cast<float>(k))
        .ease(Ease::EaseInOutSine)
        .loop(LoopType::PingPong)
        .local()
        .named("wave");
    // One swing from -10 to 10 degrees takes 1.4 s, as long as a bob up and down at 0.7 s each
    // way. The matching delay keeps both motions of a crate in step.
    e.tweens()
        .rotateTo(c, 10)
        .time(1.4f)
        .delay(0.12f * static_cast<float>(k))
        .ease(Ease::EaseInOutSine)
        .loop(LoopType::PingPong)
        .named("sway");
  }

  // The interface.
  GameObject* canvasGo = e.createObject("Canvas");
  canvasGo->addComponent<Canvas>();
  const Color ink = Color::rgba8(20, 24, 48);
  addText(uiObject(e, "Title", canvasGo, {680, 100}, {0.5f, 1}, {0, -110}), "Tumblecrate", 84, true, Color::white(),
          ink);
  addText(uiObject(e, "Subtitle", canvasGo, {680, 44}, {0.5f, 1}, {0, -180}), "Engine demo", 34, false,
          Color::rgba8(190, 200, 240));

  Text* counter = addText(uiObject(e, "ClickCount", canvasGo, {600, 60}, {0.5f, 0}, {0, 300}), "Clicks: 0", 44, true,
                          Color::rgba8(255, 226, 120), ink);

  GameObject* buttonGo = uiObject(e, "Button", canvasGo, {420, 130}, {0.5f, 0}, {0, 160});
  auto* img = buttonGo->addComponent<Image>();
  img->sprite = demoArt().button;
  buttonGo->addComponent<Button>();
  auto* clicks = buttonGo->addComponent<ClickCounter>();
  clicks->label = counter;
  GameObject* labelGo = e.createObject("Label", buttonGo);
  // Repeats the button's own 420 x 130, so the text is laid out over the same area as the picture.
  labelGo->addComponent<UIRect>()->size = {420, 130};
  addText(labelGo, "Tap me", 50, true, Color::white(), Color::rgba8(120, 50, 0));
}

}  // namespace tc
