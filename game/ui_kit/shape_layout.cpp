/*
 * Turns the pixel size of the screen into a canvas size in reference units, and keeps interface
 * elements placed and sized by it. The two components work out their target again on each
 * lateUpdate from the engine's current screen size, so a turned or resized window needs no event.
 * Both write to the element's UIRect, and do nothing when it has none.
 */
#include "shape_layout.h"

#include <algorithm>
#include <cmath>

#include "tc/engine.h"
#include "tc/ui.h"

namespace shape_layout {

bool landscape(const tc::Engine& engine) { return engine.screenWidth() > engine.screenHeight(); }

float canvasWidth(const tc::Engine& engine) {
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  // A screen without area gets the 9:16 reference size, which also keeps the divisions here and in
  // canvasHeight away from zero.
  if (w <= 0 || h <= 0) return 720;
  // Portrait screens are 9:16 and 720 wide; a landscape one keeps the height of 1280.
  return landscape(engine) ? 1280 * w / h : 720;
}

float canvasHeight(const tc::Engine& engine) {
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  if (w <= 0 || h <= 0) return 1280;
  // A 1080 x 2400 portrait screen gives 720 * 2400 / 1080 = 1600; a 1920 x 1080 one stays at 1280
  // and gets its width, about 2276, from canvasWidth.
  return landscape(engine) ? 1280 : 720 * h / w;
}

tc::Rect screenRect(tc::Engine& engine, tc::GameObject& go) {
  auto* r = go.getComponent<tc::UIRect>();
  if (!r) return {};
  const tc::Rect lr = r->localRect();
  // Two opposite corners are projected; which one ends up left or top depends on the transform, so
  // the minimum and the absolute difference put the rectangle in order.
  const tc::Vec2 a = engine.worldToScreen(go.transform().transformPoint({lr.x, lr.y, 0}));
  const tc::Vec2 b = engine.worldToScreen(go.transform().transformPoint({lr.x + lr.w, lr.y + lr.h, 0}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace shape_layout

void ShapeAnchors::apply() {
  auto* r = gameObject()->getComponent<tc::UIRect>();
  if (!r) return;
  const bool wide = shape_layout::landscape(engine());
  const tc::Vec2 anchor = wide ? landscapeAnchor : portraitAnchor;
  const tc::Vec2 position = wide ? landscapePosition : portraitPosition;
  // Written only when different, so a frame without a turn leaves the UIRect untouched.
  if (r->anchor.x != anchor.x || r->anchor.y != anchor.y) r->anchor = anchor;
  if (r->anchoredPosition.x != position.x || r->anchoredPosition.y != position.y) r->anchoredPosition = position;
}

ShapeAnchors* ShapeAnchors::add(tc::GameObject& go, tc::Vec2 landscapeAnchor, tc::Vec2 landscapePosition) {
  auto* r = go.getComponent<tc::UIRect>();
  // Read before apply() runs below, which on a landscape screen overwrites these very values.
  const tc::Vec2 anchor = r ? r->anchor : tc::Vec2{0.5f, 0.5f};
  const tc::Vec2 position = r ? r->anchoredPosition : tc::Vec2{};
  auto* s = go.addComponent<ShapeAnchors>();
  s->portraitAnchor = anchor;
  s->portraitPosition = position;
  s->landscapeAnchor = landscapeAnchor;
  s->landscapePosition = landscapePosition;
  s->apply();
  return s;
}

void CoverCanvas::lateUpdate() {
  auto* r = gameObject()->getComponent<tc::UIRect>();
  if (!r || baseSize.x <= 0 || baseSize.y <= 0) return;
  const float w = shape_layout::canvasWidth(engine()), h = shape_layout::canvasHeight(engine());
  // The larger ratio covers both directions, and 1 keeps the backdrop from shrinking. With a 720 x
  // 1280 base on a 1920 x 1080 screen the ratios are about 3.16 and 1, so it grows to about 2276 x
  // 4045.
  const float k = std::max({1.f, w / baseSize.x, h / baseSize.y});
  const tc::Vec2 size{baseSize.x * k, baseSize.y * k};
  if (r->size.x != size.x || r->size.y != size.y) r->size = size;
}

CoverCanvas* CoverCanvas::add(tc::GameObject& go) {
  auto* r = go.getComponent<tc::UIRect>();
  auto* c = go.addComponent<CoverCanvas>();
  if (r) c->baseSize = r->size;
  return c;
}
