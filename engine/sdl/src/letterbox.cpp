#include "tc/sdl/letterbox.h"

#include <cstdint>

namespace tc {

Letterbox Letterbox::fit(int drawW, int drawH, int winW, int winH, int refW, int refH) {
  Letterbox lb;
  lb.windowW = winW;
  lb.windowH = winH;
  if (drawW <= 0 || drawH <= 0 || refW <= 0 || refH <= 0) return lb;
  lb.pixelsPerPointX = winW > 0 ? static_cast<float>(drawW) / static_cast<float>(winW) : 1.0f;
  lb.pixelsPerPointY = winH > 0 ? static_cast<float>(drawH) / static_cast<float>(winH) : 1.0f;
  // Integer comparison decides which side limits, so an exact 9:16 window never loses a pixel.
  const int64_t dw = drawW, dh = drawH;
  if (dw * refW >= dh * refH) {
    // As wide as the reference turned on its side, or wider: a landscape screen the game lays
    // out for itself, the whole of it.
    lb.w = drawW;
    lb.h = drawH;
  } else if (dw * refH >= dh * refW) {  // wider than the reference: bars left and right
    lb.h = drawH;
    lb.w = static_cast<int>((dh * refW + refH / 2) / refH);
  } else {  // taller: bars above and below
    lb.w = drawW;
    lb.h = static_cast<int>((dw * refH + refW / 2) / refW);
  }
  lb.x = (drawW - lb.w) / 2;
  lb.y = (drawH - lb.h) / 2;
  return lb;
}

Vec2 Letterbox::toView(Vec2 p) const {
  return {p.x * pixelsPerPointX - static_cast<float>(x), p.y * pixelsPerPointY - static_cast<float>(y)};
}

Vec2 Letterbox::fingerToView(float nx, float ny) const {
  return toView({nx * static_cast<float>(windowW), ny * static_cast<float>(windowH)});
}

bool Letterbox::containsView(Vec2 p) const {
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(w) && p.y < static_cast<float>(h);
}

}  // namespace tc
