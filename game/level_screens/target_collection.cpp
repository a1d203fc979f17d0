#include "target_collection.h"

#include "configuration.h"
#include "item.h"
#include "item_grid.h"
#include "r_ui_target.h"
#include "stage_loader.h"
#include "tc/animation_curve.h"
#include "tc/engine.h"
#include "tc/ui.h"
#include "ui_effects.h"

namespace {
constexpr float kMarkerWorldSize = 0.8f;
constexpr int kOnTopUISortingOrder = 500;

int* slotLeft(itemGrid& g, int n) {
  switch (n) {
    case 1: return &g.target1Left;
    case 2: return &g.target2Left;
    case 3: return &g.target3Left;
    case 4: return &g.target4Left;
    default: return nullptr;
  }
}

tc::GameObject* slotObject(itemGrid& g, int n) {
  switch (n) {
    case 1: return g.target1.get();
    case 2: return g.target2.get();
    case 3: return g.target3.get();
    case 4: return g.target4.get();
    default: return nullptr;
  }
}

// Key at `t` whose tangents follow the line through its neighbours.
tc::AnimationCurve flightCurve(float from, float mid, float to) {
  const float slope = (to - from) / kMarkerCurveLength;
  return tc::AnimationCurve({{0, from, 0, 0}, {kMarkerCurveLength / 2, mid, slope, slope}, {kMarkerCurveLength, to, 0, 0}});
}
}  // namespace

std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type) {
  using C = Configuration;
  if (Item::IsCookie(type)) return MarkerKind{TARGET_TYPE::ITEM, "Flying Cookie", C::itemPath(Item::ColorOf(type))};
  if (Item::IsGingerbread(type)) return MarkerKind{TARGET_TYPE::ROCKET, "Flying Gingerbread", C::RocketGeneric()};
  if (Item::IsMarshmallow(type)) return MarkerKind{TARGET_TYPE::BREAKABLE, "Flying Marshmallow", C::Breakable()};
  if (Item::IsColumnBreaker(type) || Item::IsRowBreaker(type))
    return MarkerKind{TARGET_TYPE::COLUMN_ROW_BREAKER, "Flying Column Row Breaker", C::ColumnRowBreaker()};
  if (Item::IsBombBreaker(type)) return MarkerKind{TARGET_TYPE::BOMB_BREAKER, "Flying Bomb Breaker", C::GenericBombBreaker()};
  if (Item::IsXBreaker(type)) return MarkerKind{TARGET_TYPE::X_BREAKER, "Flying X Breaker", C::GenericXBreaker()};
  if (type == ITEM_TYPE::ITEM_COLORCONE) return MarkerKind{TARGET_TYPE::COLORCONE, "Flying Rainbow", C::ItemColorCone()};
  if (Item::IsRockCandy(type)) return MarkerKind{TARGET_TYPE::ROCK_CANDY, "Flying Rock Candy", C::LegoBoxGeneric()};
  if (Item::IsChocolate(type)) return MarkerKind{TARGET_TYPE::TOYMINE, "Flying Chocolate", C::toyMinePath(1)};
  return std::nullopt;
}

int ChooseTargetSlot(itemGrid& grid, TARGET_TYPE type, int color) {
  StageLoader* level = StageLoader::instance.get();
  if (!level) return 0;
  for (int n = 1; n <= 4; ++n) {
    if (level->targetType(n) != type) continue;
    if (type == TARGET_TYPE::ITEM && level->targetColor(n) != color) continue;
    int* left = slotLeft(grid, n);
    if (*left > 0) {
      --*left;
      return n;
    }
  }
  return 0;
}

void CollectItem(itemGrid& grid, Item& item) {
  std::optional<MarkerKind> kind = MarkerKindFor(item.type);
  if (!kind) return;
  const int slot = ChooseTargetSlot(grid, kind->target, item.color);
  if (slot == 0) return;
  LaunchMarker(grid, kind->name, kind->sprite, item.transform().position(), slot);
}

tc::GameObject* onTopUICanvas(tc::Engine& engine) {
  if (tc::GameObject* go = engine.find(kOnTopUIName)) return go;
  tc::GameObject* go = engine.createObject(kOnTopUIName);
  go->layer = kOnTopUILayer;
  auto* canvas = go->addComponent<tc::Canvas>();
  // Above the level's screens, so a marker stays in view while it lands on its slot.
  canvas->sortingOrder = kOnTopUISortingOrder;
  canvas->layout();
  return go;
}

tc::GameObject* LaunchMarker(itemGrid& grid, const std::string& name, const std::string& sprite, tc::Vec3 from,
                             int slot) {
  tc::Engine& e = grid.engine();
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
  grid.startCoroutine(CollectItemAnim(grid, marker, slot));
  return marker;
}

tc::Task CollectItemAnim(itemGrid& grid, tc::Ref<tc::GameObject> marker, int order) {
  tc::Engine& e = grid.engine();
  co_await tc::wait::nextFixedTick();
  tc::GameObject* slot = slotObject(grid, order);
  const tc::Vec3 dest = slot ? slot->transform().position() : tc::Vec3{};
  ++grid.flyingItems;
  const tc::Vec3 at = marker ? marker->transform().position() : dest;
  const tc::AnimationCurve curveX = flightCurve(at.x, at.x + e.random().range(-2.0f, 2.0f), dest.x);
  const tc::AnimationCurve curveY = flightCurve(at.y, at.y + e.random().range(-1.0f, 0.0f), dest.y);
  const double startTime = e.time().time;
  const float speed = MarkerFlightSpeed(grid.flyingItems);
  float d = 0;
  while (d < kMarkerCurveLength) {
    d = static_cast<float>(e.time().time - startTime) / speed;
    if (marker) marker->transform().setPosition({curveX.evaluate(d), curveY.evaluate(d), 0});
    co_await tc::wait::nextFixedTick();
  }
  playSound(e, "CollectTargetAudio");
  if (grid.UITarget) grid.UITarget->UpdateTargetAmount(order);
  if (marker) e.destroy(marker.get());
  --grid.flyingItems;
}
