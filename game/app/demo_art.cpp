#include "demo_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tc::demo_art {
namespace {

// std::hypot guards against overflow we can not have here, and costs several times more.
float len(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distance to a rounded rectangle centred at 0 with half size (hx, hy).
float roundedBox(float px, float py, float hx, float hy, float r) {
  float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
  float outside = len(std::max(qx, 0.f), std::max(qy, 0.f));
  return outside + std::min(std::max(qx, qy), 0.f) - r;
}

// Coverage of a pixel by a shape whose edge is at distance 0 (one-pixel soft edge).
float cover(float d) { return clamp01(0.5f - d); }

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, clamp01(t)); }
Color lighter(Color c, float t) { return mix(c, Color::white(), t); }
Color darker(Color c, float t) { return mix(c, Color::black(), t); }

// Layers are stacked in premultiplied alpha: "over" is then a multiply-add, no division.
struct Layered {
  float r = 0, g = 0, b = 0, a = 0;
  void over(Color c, float alpha) {
    const float sa = c.a * alpha, keep = 1 - sa;
    r = c.r * sa + r * keep;
    g = c.g * sa + g * keep;
    b = c.b * sa + b * keep;
    a = sa + a * keep;
  }
  Color straight() const { return a > 0 ? Color{r / a, g / a, b / a, a} : Color::clear(); }
};

std::shared_ptr<Texture> toTexture(int w, int h, const std::vector<Color>& px) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(clamp01(px[i].r) * 255 + 0.5f);
    rgba[i * 4 + 1] = static_cast<uint8_t>(clamp01(px[i].g) * 255 + 0.5f);
    rgba[i * 4 + 2] = static_cast<uint8_t>(clamp01(px[i].b) * 255 + 0.5f);
    rgba[i * 4 + 3] = static_cast<uint8_t>(clamp01(px[i].a) * 255 + 0.5f);
  }
  return Texture::fromPixels(w, h, std::move(rgba));
}

}  // namespace

std::shared_ptr<Texture> crate(Color base, int size) {
  std::vector<Color> px(static_cast<size_t>(size) * static_cast<size_t>(size));
  const float s = static_cast<float>(size), half = s / 2, radius = s * 0.2f, edge = s * 0.055f;
  const Color rim = darker(base, 0.35f), studShadow = darker(base, 0.3f);
  const Color faceTop = lighter(base, 0.28f), faceBottom = darker(base, 0.18f), studTop = lighter(base, 0.35f);
  const float r = s * 0.19f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - half, fy = static_cast<float>(y) + 0.5f - half;
      const float v = (fy + half) / s;  // 0 top .. 1 bottom
      Layered c;
      // Soft drop shadow below the body.
      float dShadow = roundedBox(fx, fy - s * 0.035f, half - s * 0.04f, half - s * 0.04f, radius);
      c.over(Color::black(), 0.35f * clamp01(0.5f - dShadow / (s * 0.03f)));
      // Body: dark rim, then a face shaded from light (top) to deep (bottom).
      float dBody = roundedBox(fx, fy, half - s * 0.06f, half - s * 0.06f, radius);
      c.over(rim, cover(dBody));
      float dFace = roundedBox(fx, fy, half - s * 0.06f - edge, half - s * 0.06f - edge, radius - edge);
      c.over(v < 0.5f ? mix(faceTop, base, v * 2) : mix(base, faceBottom, (v - 0.5f) * 2), cover(dFace));
      // Gloss along the top edge.
      float dGloss = roundedBox(fx, fy + s * 0.27f, half - s * 0.17f, s * 0.07f, s * 0.07f);
      c.over(Color::white(), 0.28f * cover(dGloss));
      // The stud: a shadowed disc with a lit top.
      c.over(studShadow, 0.9f * cover(len(fx, fy - s * 0.03f) - r));
      c.over(mix(studTop, base, clamp01((fy + r) / (2 * r))), cover(len(fx, fy + s * 0.01f) - r));
      px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = c.straight();
    }
  return toTexture(size, size, px);
}

std::shared_ptr<Texture> panel(int w, int h, float radius, Color fill, Color border, float borderWidth) {
  std::vector<Color> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  const float hw = static_cast<float>(w) / 2, hh = static_cast<float>(h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - hw, fy = static_cast<float>(y) + 0.5f - hh;
      const float v = (fy + hh) / static_cast<float>(h);
      float dOuter = roundedBox(fx, fy, hw - 1, hh - 1, radius);
      float dInner =
          roundedBox(fx, fy, hw - 1 - borderWidth, hh - 1 - borderWidth, std::max(1.f, radius - borderWidth));
      Color inside = mix(lighter(fill, 0.12f), darker(fill, 0.1f), v);
      inside.a = fill.a;
      // The fill replaces the border (no blending), so a see-through fill stays see-through.
      Color c = mix(border, inside, cover(dInner));
      c.a *= cover(dOuter);
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = c;
    }
  return toTexture(w, h, px);
}

}  // namespace tc::demo_art
