/*
 * Draws a debug frame around this object's UI rectangle out of four thin child images. While
 * debugging is active, lateUpdate refreshes their colour, size and position each frame; otherwise
 * it hides them, keeping them for reuse.
 */
#include "core_kit/ox_ui_gizmo.h"

#include "core_kit/ox_debug.h"
#include "tc/engine.h"

void OxUIGizmo::FindRatio() {
  if (!canvas) canvas = engine().findObjectOfType<tc::Canvas>();
  ratio = canvas ? canvas->scaleFactor() : 1.f;
}

tc::Image* OxUIGizmo::edge(int index) {
  while (static_cast<int>(edges_.size()) <= index) edges_.emplace_back();
  tc::GameObject* go = edges_[static_cast<size_t>(index)].get();
  // Made on first use, and again if the edge object has been destroyed.
  if (!go) {
    go = engine().createObject("Gizmo Edge", gameObject());
    auto* img = go->addComponent<tc::Image>();
    // The frame must not catch pointer input meant for the UI around it.
    img->raycastTarget = false;
    edges_[static_cast<size_t>(index)] = go;
  }
  go->setActive(true);
  return go->getComponent<tc::Image>();
}

void OxUIGizmo::DrawRect(tc::Vec2 centre, float width, float height) {
  // Two screen pixels thick whatever the canvas scale.
  const float t = 2.0f / (ratio > 0 ? ratio : 1.f);
  const tc::Vec2 pos[4] = {{centre.x, centre.y + height / 2},
                           {centre.x, centre.y - height / 2},
                           {centre.x - width / 2, centre.y},
                           {centre.x + width / 2, centre.y}};
  // Each bar is centred on its side, so the extra t (1 unit at canvas scale 2) fills the corners.
  const tc::Vec2 size[4] = {{width + t, t}, {width + t, t}, {t, height + t}, {t, height + t}};
  for (int i = 0; i < 4; ++i) {
    tc::Image* img = edge(i);
    img->color = drawColor_;
    img->rect().size = size[i];
    img->gameObject()->transform().setLocalPosition({pos[i].x, pos[i].y, 0});
  }
}

void OxUIGizmo::lateUpdate() {
  if (!OxDebug::IsActive()) {
    onDisable();
    return;
  }
  drawColor_ = frameColor;
  FindRatio();
  auto* r = gameObject()->getComponent<tc::UIRect>();
  if (!r) return;
  tc::Rect lr = r->localRect();
  DrawRect({lr.x + lr.w / 2, lr.y + lr.h / 2}, lr.w, lr.h);
}

void OxUIGizmo::onDisable() {
  for (auto& e : edges_)
    if (tc::GameObject* go = e.get()) go->setActive(false);
}
