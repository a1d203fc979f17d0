/*
 * Sizes the map's scroll rectangles at start, adding a UIRect where the object has none.
 */
#include "r_ui_scroll.h"

// Missing pictures add no height; with none at all the strip is 400 + 320 = 720 tall.
tc::Vec2 R_UIScrollContent::StripSize() const {
  float h = 0;
  for (const auto& img : images)
    if (img)
      if (auto* r = img->gameObject()->getComponent<tc::UIRect>()) h += r->size.y;
  return {kWidth, h + kMargin + kEndSpace};
}

void R_UIScrollContent::start() {
  auto* r = gameObject()->getComponent<tc::UIRect>();
  if (!r) r = gameObject()->addComponent<tc::UIRect>();
  r->size = StripSize();
}

void R_UIScrollViewport::start() {
  auto* r = gameObject()->getComponent<tc::UIRect>();
  if (!r) r = gameObject()->addComponent<tc::UIRect>();
  r->size = kSize;
}
