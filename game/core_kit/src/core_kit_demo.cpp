/*
 * Builds two small scenes that lead to each other, so both ways of changing scene can be tried by
 * hand. registerCoreKitDemo registers the kit's prefabs, the star prefab and a builder for each
 * scene, then returns the name of scene A. Each builder runs buildScene with its own title and
 * colours and the other scene's name. Of the two buttons this makes, one starts the colour fade
 * and the other the transitioner, which also waits for the pooled stars.
 */
#include "core_kit/core_kit_demo.h"

#include "core_kit/core_kit_prefabs.h"
#include "core_kit/ox_app_start.h"
#include "core_kit/ox_core.h"
#include "core_kit/ox_debug.h"
#include "core_kit/transition.h"
#include "tc/components.h"

namespace {

constexpr const char* kDemoStar = "Prefabs/KitDemo/star";

// Anchor is a fraction of the parent's rectangle and pos an offset from that point: the title's
// {0.5, 1} with y -160 puts it 160 units below the middle of the top edge.
tc::GameObject* uiObject(tc::Engine& e, const std::string& name, tc::GameObject* parent, tc::Vec2 size, tc::Vec2 anchor,
                         tc::Vec2 pos) {
  tc::GameObject* go = e.createObject(name, parent);
  auto* r = go->addComponent<tc::UIRect>();
  r->size = size;
  r->anchored = true;
  r->anchor = anchor;
  r->anchoredPosition = pos;
  return go;
}

// The anchor {0.5, 0} makes y a height above the bottom edge; at 360 and 200, two buttons 110 high
// leave a gap of 50.
void addButton(tc::Engine& e, tc::GameObject* canvas, const std::string& label, float y, tc::Color color,
               std::function<void()> onClick) {
  tc::GameObject* b = uiObject(e, label, canvas, {460, 110}, {0.5f, 0}, {0, y});
  b->addComponent<tc::Image>()->color = color;
  b->addComponent<tc::Button>()->addListener(std::move(onClick));
  tc::GameObject* l = e.createObject("Label", b);
  l->addComponent<tc::UIRect>()->size = {460, 110};
  auto* t = l->addComponent<tc::Text>();
  t->text = label;
  t->fontSize = 38;
  t->bold = true;
}

void buildScene(tc::Engine& e, const std::string& title, const std::string& other, tc::Color background,
                tc::Color fade) {
  tc::GameObject* camGo = e.createObject("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<tc::Camera>()->backgroundColor = background;

  auto* start = e.createObject("App Start")->addComponent<OxAppStart>();
  // Read only when the core is not yet initialized; a start in a later scene ignores it.
  start->debugMode = true;
  // Forty stars, four per frame, while the transitioner keeps the screen covered.
  start->poolObjects.push_back({kDemoStar, 40, false, 4});

  tc::GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<tc::Canvas>();
  auto* t = uiObject(e, "Title", canvas, {680, 120}, {0.5f, 1}, {0, -160})->addComponent<tc::Text>();
  t->text = title;
  t->fontSize = 80;
  t->bold = true;

  addButton(e, canvas, "Colour fade to " + other, 360, tc::Color::rgba8(255, 150, 40),
            [other, fade] { Transition::LoadLevel(other, 1.0f, fade); });
  addButton(e, canvas, "Transitioner to " + other, 200, tc::Color::rgba8(58, 134, 255),
            [other] { OxCore::Singleton().FadeToScene(other); });
}

}  // namespace

std::string registerCoreKitDemo(tc::Engine& engine) {
  registerCoreKitPrefabs(engine);
  engine.resources().registerPrefab(kDemoStar, [](tc::GameObject& root) {
    auto* sr = root.addComponent<tc::SpriteRenderer>();
    sr->sprite = tc::Sprite::whole(tc::Texture::solid(tc::Color::rgba8(255, 214, 60)), "star");
    sr->size = tc::Vec2{0.6f, 0.6f};
  });
  engine.registerScene(kKitDemoSceneA, [](tc::Engine& e) {
    buildScene(e, "Scene A", kKitDemoSceneB, tc::Color::rgba8(34, 40, 72), tc::Color::black());
  });
  engine.registerScene(kKitDemoSceneB, [](tc::Engine& e) {
    buildScene(e, "Scene B", kKitDemoSceneA, tc::Color::rgba8(72, 36, 48), tc::Color::white());
  });
  return kKitDemoSceneA;
}
