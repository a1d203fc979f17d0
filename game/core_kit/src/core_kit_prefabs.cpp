/*
 * Registers builders for the objects the kit instantiates by name: the scene cover, the loading
 * picture and the debug canvas. A builder fills the root it is given with components and children,
 * and the cover and the debug canvas also get references to the parts they update later.
 * registerCoreKitPrefabs has to run before OxAppStart and OxDebug ask for their prefabs.
 */
#include "core_kit/core_kit_prefabs.h"

#include "core_kit/ox_debug_canvas.h"
#include "core_kit/transition.h"

namespace {

tc::GameObject* uiChild(tc::Engine& e, const char* name, tc::GameObject* parent, tc::Vec2 size) {
  tc::GameObject* go = e.createObject(name, parent);
  go->addComponent<tc::UIRect>()->size = size;
  return go;
}

void buildTransitioner(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  auto* canvas = root.addComponent<tc::Canvas>();
  canvas->sortingOrder = kTransitionerSortingOrder;
  auto* t = root.addComponent<OxCoverTransitioner>();
  // Larger than any phone-shaped screen in reference units, so no edge ever shows.
  tc::GameObject* cover = uiChild(e, "Cover", &root, {4000, 4000});
  auto* img = cover->addComponent<tc::Image>();
  // Starts fully clear, so nothing is hidden until Render raises the alpha.
  img->color = {0, 0, 0, 0};
  t->cover = img;
}

void buildLoadingImage(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  // A sprite stored under the prefab's own path is shown at its native size; without one, a dark
  // panel with a text label takes its place.
  if (auto sprite = e.resources().sprite(Transition::kLoadingImagePath)) {
    auto* img = root.addComponent<tc::Image>();
    img->sprite = sprite;
    img->setNativeSize();
    img->raycastTarget = false;
    return;
  }
  root.addComponent<tc::UIRect>()->size = {360, 110};
  auto* panel = root.addComponent<tc::Image>();
  panel->color = tc::Color::rgba8(24, 28, 52, 230);
  panel->raycastTarget = false;
  tc::GameObject* label = uiChild(e, "Label", &root, {360, 110});
  auto* text = label->addComponent<tc::Text>();
  text->text = "Loading...";
  text->fontSize = 44;
  text->bold = true;
  text->color = tc::Color::white();
}

void buildDebugCanvas(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  auto* canvas = root.addComponent<tc::Canvas>();
  canvas->sortingOrder = kDebugCanvasSortingOrder;
  auto* dc = root.addComponent<OxDebugCanvas>();

  // Folded size and position, the same numbers that HideCanvas sets, so a change here has to be
  // made there too.
  tc::GameObject* backer = uiChild(e, "Backer", &root, {40, 40});
  auto* br = backer->getComponent<tc::UIRect>();
  br->anchored = true;
  br->anchor = {0.5f, 0};
  br->pivot = {0.5f, 0};
  br->anchoredPosition = {-290, 70};
  backer->addComponent<tc::Image>()->color = tc::Color::rgba8(0, 0, 0, 170);
  auto* button = backer->addComponent<tc::Button>();
  // A press leaves the scale at 1, so the open panel and its text do not shrink under a tap.
  button->pressedScale = 1;
  // The listener holds a Ref and tests it, so a tap after the component is gone does nothing.
  button->addListener([ref = tc::Ref<OxDebugCanvas>(dc)] {
    if (OxDebugCanvas* c = ref.get()) c->ToggleCanvas();
  });
  // This size lasts only until the canvas starts: fitText then makes it 32 x 32 when folded or 612
  // x 192 when open.
  tc::GameObject* textGo = uiChild(e, "Text", backer, {600, 190});
  auto* tr = textGo->getComponent<tc::UIRect>();
  tr->anchored = true;
  tr->anchor = {0.5f, 0.5f};
  auto* text = textGo->addComponent<tc::Text>();
  text->fontSize = 18;
  text->alignment = tc::TextAnchor::UpperLeft;
  text->color = tc::Color::white();
  text->text.assign(1, 'D');

  tc::GameObject* fpsGo = uiChild(e, "FPS", &root, {300, 32});
  auto* fr = fpsGo->getComponent<tc::UIRect>();
  fr->anchored = true;
  fr->anchor = {0, 1};
  fr->pivot = {0, 1};
  fr->anchoredPosition = {8, -8};
  auto* fps = fpsGo->addComponent<tc::Text>();
  fps->fontSize = 20;
  fps->alignment = tc::TextAnchor::UpperLeft;
  fps->color = {0, 1, 0, 1};
  fps->outlineColor = tc::Color::black();

  // OxDebugCanvas reaches its parts through these references alone and skips one that is empty.
  dc->textField = text;
  dc->fpsTextField = fps;
  dc->backer = br;
}

}  // namespace

void OxCoverTransitioner::Render() {
  // Touches only the alpha, so the cover keeps the colour it was built with.
  if (tc::Image* img = cover.get()) img->color.a = fadeProgress;
}

void registerCoreKitPrefabs(tc::Engine& engine) {
  engine.resources().registerPrefab("OxTransitioner", buildTransitioner);
  engine.resources().registerPrefab(Transition::kLoadingImagePath, buildLoadingImage);
  engine.resources().registerPrefab("OxDebugCanvas", buildDebugCanvas);
}
