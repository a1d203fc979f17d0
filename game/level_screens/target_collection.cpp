#include "target_collection.h"

#include "item_grid.h"
#include "level_screens.h"
#include "r_ui_target.h"
#include "tc/animation_curve.h"
#include "tc/engine.h"
#include "tc/ui.h"
#include "ui_effects.h"

namespace {
constexpr float kMarkerWorldSize = 0.8f;
constexpr int kOnTopUISortingOrder = 500;

// Key at `t` whose tangents follow the line through its neighbours.
tc::AnimationCurve flightCurve(float from, float mid, float to) {
  // From 0 to 4 the middle key's slope is 4 / 0.4 = 10, while the end keys are flat, so the marker
  // sets off and lands gently.
  const float slope = (to - from) / kMarkerCurveLength;
  return tc::AnimationCurve(
      {{0, from, 0, 0}, {kMarkerCurveLength / 2, mid, slope, slope}, {kMarkerCurveLength, to, 0, 0}});
}
}  // namespace

tc::GameObject* onTopUICanvas(tc::Engine& engine) {
  // The canvas is made on first use and found by name afterwards, so the markers share one.
  if (tc::GameObject* go = engine.find(kOnTopUIName)) return go;
  tc::GameObject* go = engine.createObject(kOnTopUIName);
  go->layer = kOnTopUILayer;
  auto* canvas = go->addComponent<tc::Canvas>();
  // Above the level's screens, so a marker stays in view while it lands on its slot.
  canvas->sortingOrder = kOnTopUISortingOrder;
  canvas->layout();
  return go;
}

tc::GameObject* LaunchMarker(LevelScreens& screens, const std::string& name, const std::string& sprite, tc::Vec3 from,
                             int slot, int flight) {
  tc::Engine& e = screens.engine();
  // The engine draws every world sprite under the canvases, so the marker is an interface
  // picture on the topmost canvas, placed by world position like a sprite would be.
  tc::GameObject* layer = onTopUICanvas(e);
  tc::GameObject* marker = e.createObject(name, layer);
  marker->layer = kOnTopUILayer;
  auto* rect = marker->addComponent<tc::UIRect>();
  const float worldPerRef = layer->transform().lossyScale().x;
  const float side = worldPerRef > 0 ? kMarkerWorldSize / worldPerRef : 80;
  rect->size = {side, side};
  auto* img = marker->addComponent<tc::Image>();
  img->sprite = e.resources().sprite(sprite);
  img->raycastTarget = false;
  marker->transform().setPosition({from.x, from.y, 0});
  screens.markers[flight] = marker;
  screens.startCoroutine(CollectItemAnim(screens, marker, slot, flight));
  return marker;
}

tc::Task CollectItemAnim(LevelScreens& screens, tc::Ref<tc::GameObject> marker, int order, int flight) {
  tc::Engine& e = screens.engine();
  co_await tc::wait::nextFixedTick();
  tc::GameObject* slot = order >= 1 && order <= 4 ? screens.targetSlots[static_cast<size_t>(order - 1)].get() : nullptr;
  const tc::Vec3 dest = slot ? slot->transform().position() : tc::Vec3{};
  const tc::Vec3 at = marker ? marker->transform().position() : dest;
  const tc::AnimationCurve curveX = flightCurve(at.x, at.x + e.effectsRandom().range(-2.0f, 2.0f), dest.x);
  const tc::AnimationCurve curveY = flightCurve(at.y, at.y + e.effectsRandom().range(-1.0f, 0.0f), dest.y);
  // The board times the flight; the marker only shows how far it has come.
  while (marker) {
    const float d = screens.board ? screens.board->FlightProgress(flight) : -1.0f;
    if (d < 0) break;
    marker->transform().setPosition({curveX.evaluate(d), curveY.evaluate(d), 0});
    // Each frame once the board's flights have moved on (they move at the board's fixed ticks).
    co_await tc::wait::nextFrame();
  }
}

void LandMarker(LevelScreens& screens, int slot, int flight) {
  tc::Engine& e = screens.engine();
  playSound(e, "CollectTargetAudio");
  if (screens.UITarget) screens.UITarget->UpdateTargetAmount(slot);
  auto it = screens.markers.find(flight);
  if (it == screens.markers.end()) return;
  if (tc::GameObject* marker = it->second.get()) e.destroy(marker);
  screens.markers.erase(it);
}
