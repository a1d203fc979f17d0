#include "map_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "tc/engine.h"

namespace {

using tc::Color;

// A small anti-aliased painter: shapes are inside-tests sampled n x n per pixel and laid over
// the picture with "over" blending. Pixel coordinates, y down.
class Raster {
 public:
  Raster(int w, int h, int samples = 4) : w_(w), h_(h), n_(samples), px_(static_cast<size_t>(w) * h * 4, 0.f) {}

  using Inside = std::function<bool(float x, float y)>;
  using Paint = std::function<Color(float x, float y)>;

  void fill(const Inside& inside, const Paint& paint, float x0 = 0, float y0 = 0, float x1 = 1e9f, float y1 = 1e9f) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(h_, static_cast<int>(std::ceil(y1)));
    const int n = n_;
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < n; ++sy)
          for (int sx = 0; sx < n; ++sx)
            if (inside(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n)) ++hits;
        if (!hits) continue;
        Color c = paint(x + 0.5f, y + 0.5f);
        over(x, y, c, c.a * static_cast<float>(hits) / (n * n));
      }
  }
  void fill(const Inside& inside, Color c, float x0 = 0, float y0 = 0, float x1 = 1e9f, float y1 = 1e9f) {
    fill(
        inside, [c](float, float) { return c; }, x0, y0, x1, y1);
  }

  void disc(float cx, float cy, float r, Color c) {
    fill([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c, cx - r - 1,
         cy - r - 1, cx + r + 1, cy + r + 1);
  }
  void disc(float cx, float cy, float r, const Paint& p) {
    fill([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, p, cx - r - 1,
         cy - r - 1, cx + r + 1, cy + r + 1);
  }
  void ellipse(float cx, float cy, float rx, float ry, Color c) {
    fill([=](float x, float y) { return std::pow((x - cx) / rx, 2.f) + std::pow((y - cy) / ry, 2.f) <= 1; }, c,
         cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1);
  }
  void ring(float cx, float cy, float rOut, float rIn, Color c, float maxY = 1e9f) {
    fill(
        [=](float x, float y) {
          float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          return d <= rOut * rOut && d >= rIn * rIn && y <= maxY;
        },
        c, cx - rOut - 1, cy - rOut - 1, cx + rOut + 1, cy + rOut + 1);
  }
  void capsule(float ax, float ay, float bx, float by, float r, Color c) {
    fill(
        [=](float x, float y) {
          float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
          float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.f, 1.f);
          float dx = wx - t * vx, dy = wy - t * vy;
          return dx * dx + dy * dy <= r * r;
        },
        c, std::min(ax, bx) - r - 1, std::min(ay, by) - r - 1, std::max(ax, bx) + r + 1, std::max(ay, by) + r + 1);
  }
  void roundRect(float rx, float ry, float rw, float rh, float rad, Color c) {
    fill(
        [=](float x, float y) {
          float qx = std::max(std::fabs(x - (rx + rw / 2)) - (rw / 2 - rad), 0.f);
          float qy = std::max(std::fabs(y - (ry + rh / 2)) - (rh / 2 - rad), 0.f);
          return qx * qx + qy * qy <= rad * rad;
        },
        c, rx - 1, ry - 1, rx + rw + 1, ry + rh + 1);
  }
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, Color c) {
    auto side = [](float px, float py, float qx, float qy, float x, float y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    fill(
        [=](float x, float y) {
          float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
          bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
          return !(neg && pos);
        },
        c, std::min({ax, bx, cx}) - 1, std::min({ay, by, cy}) - 1, std::max({ax, bx, cx}) + 1,
        std::max({ay, by, cy}) + 1);
  }
  void star(float cx, float cy, float rOut, float rIn, Color c) {
    fill(
        [=](float x, float y) {
          // Inside a five-pointed star: compare the radius with the star's outline at that angle.
          const float pi = 3.14159265f;
          float a = std::atan2(x - cx, -(y - cy));
          float seg = 2 * pi / 10;
          float k = std::fmod(a + 2 * pi, 2 * seg) / seg;  // 0 at a tip, 1 at a notch, 2 at the next tip
          float t = k <= 1 ? k : 2 - k;
          float r = rOut + (rIn - rOut) * t;
          return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        },
        c, cx - rOut - 1, cy - rOut - 1, cx + rOut + 1, cy + rOut + 1);
  }

  std::shared_ptr<tc::Sprite> sprite(const std::string& name) const {
    std::vector<uint8_t> rgba(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
      float a = px_[i + 3];
      for (int k = 0; k < 3; ++k) {
        float v = a > 0 ? px_[i + k] / a : 0;  // stored premultiplied
        rgba[i + k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
      }
      rgba[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
    }
    return tc::Sprite::whole(tc::Texture::fromPixels(w_, h_, std::move(rgba)), name);
  }

 private:
  void over(int x, int y, Color c, float a) {
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }
  int w_, h_;
  int n_;  // samples per pixel along each axis
  std::vector<float> px_;
};

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color mix(Color a, Color b, float t) { return Color::lerp(a, b, std::clamp(t, 0.f, 1.f)); }

// A round, shiny disc with a dark rim: the level buttons and the round icons.
void shinyDisc(Raster& r, float cx, float cy, float radius, Color base) {
  r.disc(cx, cy + radius * 0.08f, radius, Color(0, 0, 0, 0.28f));
  r.disc(cx, cy, radius, shade(base, 0.55f));
  const float inner = radius * 0.88f;
  Color top = mix(base, Color::white(), 0.35f), bottom = shade(base, 0.85f);
  r.disc(cx, cy, inner, [=](float, float y) { return mix(top, bottom, (y - (cy - inner)) / (2 * inner)); });
  r.ellipse(cx, cy - inner * 0.45f, inner * 0.62f, inner * 0.32f, Color(1, 1, 1, 0.32f));
}

std::shared_ptr<tc::Sprite> levelDisc(Color base, bool current) {
  Raster r(128, 128);
  if (current) r.disc(64, 64, 62, Color(1, 1, 1, 0.95f));
  shinyDisc(r, 64, 63, current ? 55 : 56, base);
  return r.sprite(current ? "level_current" : "level_disc");
}

std::shared_ptr<tc::Sprite> roadDot() {
  Raster r(28, 28);
  r.disc(14, 15, 11, Color(0, 0, 0, 0.18f));
  r.disc(14, 14, 10, Color::rgba8(255, 250, 235));
  r.disc(14, 14, 6, Color::rgba8(255, 214, 120));
  return r.sprite("road_dot");
}

std::shared_ptr<tc::Sprite> tickMark() {
  Raster r(72, 72);
  shinyDisc(r, 36, 35, 32, Color::rgba8(70, 190, 80));
  r.capsule(20, 37, 31, 48, 5.5f, Color::white());
  r.capsule(31, 48, 52, 24, 5.5f, Color::white());
  return r.sprite("tick");
}

std::shared_ptr<tc::Sprite> plusMark() {
  Raster r(72, 72);
  shinyDisc(r, 36, 35, 32, Color::rgba8(255, 150, 40));
  r.capsule(36, 20, 36, 50, 6, Color::white());
  r.capsule(21, 35, 51, 35, 6, Color::white());
  return r.sprite("plus");
}

std::shared_ptr<tc::Sprite> starPicture(bool gold) {
  Raster r(96, 96);
  const Color rim = gold ? Color::rgba8(170, 100, 10) : Color::rgba8(70, 60, 90);
  const Color fill = gold ? Color::rgba8(255, 204, 40) : Color::rgba8(150, 140, 170);
  r.star(48, 52, 44, 20, rim);
  r.star(48, 52, 37, 16, fill);
  return r.sprite(gold ? "star_full" : "star_empty");
}

std::shared_ptr<tc::Sprite> countBadge() {
  Raster r(64, 64);
  shinyDisc(r, 32, 31, 28, Color::rgba8(230, 60, 90));
  return r.sprite("badge");
}

std::shared_ptr<tc::Sprite> padlock() {
  Raster r(96, 96);
  const Color gold = Color::rgba8(250, 196, 60), rim = Color::rgba8(140, 90, 20);
  r.ring(48, 40, 25, 15, rim, 46);
  r.ring(48, 40, 21, 18, Color::rgba8(255, 230, 150), 46);
  r.roundRect(18, 40, 60, 46, 10, rim);
  r.roundRect(22, 44, 52, 38, 8, gold);
  r.roundRect(26, 47, 44, 10, 5, Color(1, 1, 1, 0.35f));
  r.disc(48, 62, 6, Color::rgba8(90, 50, 10));
  r.capsule(48, 62, 48, 74, 3, Color::rgba8(90, 50, 10));
  return r.sprite("lock");
}

std::shared_ptr<tc::Sprite> pointerPin() {
  Raster r(112, 140);
  const Color pink = Color::rgba8(240, 70, 110);
  r.triangle(20, 70, 92, 70, 56, 134, shade(pink, 0.6f));
  r.triangle(26, 70, 86, 70, 56, 126, pink);
  r.disc(56, 52, 48, shade(pink, 0.6f));
  r.disc(56, 52, 44, pink);
  r.disc(56, 52, 36, Color::white());
  return r.sprite("pointer");
}

// The player's picture until a social login gives one: a smiling toy face.
std::shared_ptr<tc::Sprite> avatarFace() {
  Raster r(96, 96);
  r.disc(48, 48, 46, Color::rgba8(120, 70, 40));
  r.disc(48, 48, 43, Color::rgba8(255, 214, 160));
  r.ellipse(48, 14, 34, 14, Color::rgba8(120, 70, 40));
  r.disc(33, 44, 6, Color::rgba8(60, 40, 40));
  r.disc(63, 44, 6, Color::rgba8(60, 40, 40));
  r.disc(35, 42, 2, Color::white());
  r.disc(65, 42, 2, Color::white());
  r.fill(
      [](float x, float y) {
        float d = (x - 48) * (x - 48) + (y - 54) * (y - 54);
        return d <= 20 * 20 && d >= 14 * 14 && y > 58;
      },
      Color::rgba8(190, 60, 70), 20, 50, 76, 80);
  r.disc(24, 60, 7, Color(1, 0.4f, 0.4f, 0.35f));
  r.disc(72, 60, 7, Color(1, 0.4f, 0.4f, 0.35f));
  return r.sprite("avatar");
}

std::shared_ptr<tc::Sprite> searchIcon() {
  Raster r(104, 104);
  shinyDisc(r, 52, 51, 48, Color::rgba8(70, 140, 240));
  r.ring(46, 45, 20, 13, Color::white());
  r.capsule(60, 59, 74, 73, 6, Color::white());
  return r.sprite("search");
}

// One strip picture: a sky-to-ground gradient with rolling hills, scattered flowers and a few
// clouds. Drawn at a third of its size; the interface stretches it.
struct Theme {
  Color skyTop, skyBottom, hillFar, hillNear, flowerA, flowerB;
};

// The strip's pictures meet without a seam: each picture's top fades into the ground colour the
// next one starts with, and its own bottom edge is that ground colour, hills and flowers faded out.
void paintJoins(Raster& r, int w, int h, Color bottom, Color top, float band) {
  r.fill([](float, float) { return true; },
         [=](float, float y) {
           const float t = 1 - y / band;  // 1 at the top edge, 0 at the end of the band
           const float a = t * t * (3 - 2 * t);
           return Color(top.r, top.g, top.b, a);
         },
         0, 0, static_cast<float>(w), band);
  r.fill([](float, float) { return true; },
         [=](float, float y) {
           const float t = (y - (static_cast<float>(h) - band * 0.6f)) / (band * 0.6f);
           const float a = t * t * (3 - 2 * t);
           return Color(bottom.r, bottom.g, bottom.b, a);
         },
         0, static_cast<float>(h) - band * 0.6f, static_cast<float>(w), static_cast<float>(h));
}

std::shared_ptr<tc::Sprite> background(const Theme& t, const Theme& next, uint32_t seed) {
  constexpr int W = 240, H = 500;
  Raster r(W, H, 2);  // stretched three times over: finer edges would not show
  r.fill([](float, float) { return true; }, [&](float, float y) { return mix(t.skyTop, t.skyBottom, y / H); });
  uint32_t s = seed;
  auto rnd = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.f;
  };
  // Hill bands at three heights, far ones paler.
  for (int band = 0; band < 3; ++band) {
    float baseY = H * (0.3f + 0.33f * band);
    for (int k = 0; k < 3; ++k) {
      float cx = rnd() * W, rad = 90 + rnd() * 70;
      Color c = band % 2 ? t.hillNear : t.hillFar;
      r.disc(cx, baseY + rad * 0.75f, rad, Color(c.r, c.g, c.b, 0.55f));
    }
  }
  for (int k = 0; k < 4; ++k) {
    float cx = rnd() * W, cy = rnd() * H;
    r.ellipse(cx, cy, 22, 9, Color(1, 1, 1, 0.45f));
    r.ellipse(cx + 10, cy - 6, 14, 9, Color(1, 1, 1, 0.45f));
  }
  for (int k = 0; k < 40; ++k) {
    float cx = rnd() * W, cy = rnd() * H;
    Color c = k % 2 ? t.flowerA : t.flowerB;
    if (k % 5 == 0) {
      r.star(cx, cy, 5, 2.3f, Color(c.r, c.g, c.b, 0.8f));
    } else {
      for (int p = 0; p < 5; ++p) {
        float a = p * 1.2566f;
        r.disc(cx + 2.6f * std::cos(a), cy + 2.6f * std::sin(a), 1.9f, Color(c.r, c.g, c.b, 0.8f));
      }
      r.disc(cx, cy, 1.5f, Color::rgba8(255, 230, 120));
    }
  }
  paintJoins(r, W, H, t.skyBottom, next.skyBottom, H * 0.16f);
  return r.sprite("map_background");
}

// Below the first picture: a meadow that starts in the first picture's ground colour and deepens
// into bushes and grass, so the map's bottom is never a flat band.
std::shared_ptr<tc::Sprite> groundPicture(const Theme& t) {
  constexpr int W = 240, H = 120;
  Raster r(W, H, 2);
  const Color deep = shade(t.skyBottom, 0.78f);
  r.fill([](float, float) { return true; }, [&](float, float y) { return mix(t.skyBottom, deep, y / H); });
  uint32_t s = 4242;
  auto rnd = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.f;
  };
  // Bushes start near the top: only the upper rows show below the first level.
  for (int k = 0; k < 9; ++k) {
    const float cx = static_cast<float>(k) * 30 + rnd() * 12, cy = 34 + rnd() * 70, rad = 14 + rnd() * 12;
    r.disc(cx, cy, rad, Color(t.hillNear.r, t.hillNear.g, t.hillNear.b, 0.7f));
    r.disc(cx - rad * 0.3f, cy - rad * 0.35f, rad * 0.45f, Color(1, 1, 1, 0.12f));
  }
  for (int k = 0; k < 30; ++k) {
    const float cx = rnd() * W, cy = 14 + rnd() * (H - 20);
    if (k % 3 == 0) {
      const Color c = k % 2 ? t.flowerA : t.flowerB;
      for (int p = 0; p < 5; ++p) {
        const float a = static_cast<float>(p) * 1.2566f;
        r.disc(cx + 2.4f * std::cos(a), cy + 2.4f * std::sin(a), 1.8f, Color(c.r, c.g, c.b, 0.85f));
      }
      r.disc(cx, cy, 1.4f, Color::rgba8(255, 230, 120));
    } else {
      const Color blade = Color(t.hillNear.r, t.hillNear.g, t.hillNear.b, 0.75f);
      r.triangle(cx - 2, cy + 3, cx + 2, cy + 3, cx - 1, cy - 4, blade);
      r.triangle(cx, cy + 3, cx + 3, cy + 3, cx + 3, cy - 3, blade);
    }
  }
  // The top rows stay the plain ground colour the first picture ends with.
  r.fill([](float, float) { return true; },
         [&](float, float y) {
           const float a = std::clamp(1 - y / 16, 0.f, 1.f);
           return Color(t.skyBottom.r, t.skyBottom.g, t.skyBottom.b, a);
         },
         0, 0, W, 16);
  return r.sprite("map_ground");
}

// Above the last picture: its ground colour rising into a pale sky with clouds, where the map
// says more levels are coming.
std::shared_ptr<tc::Sprite> skyPicture(const Theme& t) {
  constexpr int W = 240, H = 200;
  Raster r(W, H, 2);
  const Color sky = Color::rgba8(196, 232, 255);
  r.fill([](float, float) { return true; },
         [&](float, float y) {
           const float k = std::clamp((H - y) / (H * 0.7f), 0.f, 1.f);
           return mix(t.skyBottom, sky, k * k * (3 - 2 * k));
         });
  const float clouds[][3] = {{40, 50, 1}, {170, 34, 1.3f}, {120, 96, 0.8f}, {212, 120, 0.9f}, {20, 130, 0.7f}};
  for (const auto& c : clouds) {
    const float k = c[2];
    r.ellipse(c[0], c[1], 26 * k, 10 * k, Color(1, 1, 1, 0.8f));
    r.ellipse(c[0] + 10 * k, c[1] - 7 * k, 15 * k, 10 * k, Color(1, 1, 1, 0.8f));
    r.ellipse(c[0] - 10 * k, c[1] - 4 * k, 11 * k, 8 * k, Color(1, 1, 1, 0.8f));
  }
  return r.sprite("map_sky");
}

// The top bar's backing: a deep band with a lit upper edge, and a soft shadow below it that falls
// over the map.
std::shared_ptr<tc::Sprite> topBarPicture() {
  constexpr int W = 64, H = 72;  // the bar is the top 62 rows, the shadow the rest
  Raster r(W, H, 2);
  const Color top = Color::rgba8(92, 62, 150), bottom = Color::rgba8(54, 36, 104);
  r.fill([](float, float y) { return y < 62; }, [&](float, float y) { return mix(top, bottom, y / 62); }, 0, 0, W, 62);
  r.fill([](float, float y) { return y < 3; }, Color(1, 1, 1, 0.18f), 0, 0, W, 3);
  r.fill([](float, float y) { return y >= 59 && y < 62; }, Color::rgba8(255, 210, 90), 0, 59, W, 62);
  r.fill([](float, float) { return true; },
         [](float, float y) {
           const float k = 1 - (y - 62) / 10;
           return Color(0.1f, 0.05f, 0.2f, 0.4f * k * k);
         },
         0, 62, W, H);
  return r.sprite("top_bar");
}

// A heart with no life in it: grey, cracked down the middle.
std::shared_ptr<tc::Sprite> emptyHeart() {
  Raster r(128, 128);
  auto heart = [](float cx, float cy, float k) {
    return [=](float x, float y) {
      const float u = (x - cx) / k, v = -(y - cy) / k;  // the classic heart curve, y up
      const float q = u * u + v * v - 1;
      return q * q * q - u * u * v * v * v <= 0;
    };
  };
  r.fill(heart(64, 60, 54), Color::rgba8(70, 60, 90), 0, 0, 128, 128);
  r.fill(heart(64, 60, 47), Color::rgba8(168, 160, 186), 0, 0, 128, 128);
  r.ellipse(44, 42, 13, 8, Color(1, 1, 1, 0.35f));
  // The crack: a zigzag of slim wedges from the top notch down.
  const float zig[][2] = {{64, 30}, {56, 50}, {70, 64}, {58, 82}, {66, 100}};
  for (size_t k = 0; k + 1 < std::size(zig); ++k)
    r.capsule(zig[k][0], zig[k][1], zig[k + 1][0], zig[k + 1][1], 3.2f, Color::rgba8(70, 60, 90));
  return r.sprite("heart_empty");
}

struct DrawnArt {
  MapArt art;
  DrawnArt() {
    art.levelOpened = levelDisc(Color::rgba8(70, 186, 84), false);
    art.levelCurrent = levelDisc(Color::rgba8(255, 160, 30), true);
    art.levelLocked = levelDisc(Color::rgba8(150, 156, 178), false);
    art.roadDot = roadDot();
    art.tick = tickMark();
    art.plus = plusMark();
    art.lock = padlock();
    art.badge = countBadge();
    art.starFull = starPicture(true);
    art.starEmpty = starPicture(false);
    art.pointer = pointerPin();
    art.avatar = avatarFace();
    art.search = searchIcon();
    const Theme themes[] = {
        {Color::rgba8(150, 220, 120), Color::rgba8(96, 186, 90), Color::rgba8(190, 236, 150), Color::rgba8(70, 160, 70),
         Color::rgba8(255, 120, 150), Color::rgba8(255, 255, 255)},
        {Color::rgba8(120, 200, 230), Color::rgba8(250, 220, 150), Color::rgba8(255, 236, 180),
         Color::rgba8(240, 190, 110), Color::rgba8(80, 160, 240), Color::rgba8(255, 140, 80)},
        {Color::rgba8(230, 170, 230), Color::rgba8(170, 140, 230), Color::rgba8(250, 210, 240),
         Color::rgba8(140, 110, 210), Color::rgba8(255, 230, 120), Color::rgba8(255, 255, 255)},
    };
    static_assert(std::size(themes) == kBackgroundCount);
    uint32_t seed = 7;
    const size_t n = std::size(themes);
    for (size_t k = 0; k < n; ++k) art.backgrounds.push_back(background(themes[k], themes[(k + 1) % n], seed += 977));
    art.ground = groundPicture(themes[0]);
    for (size_t k = 0; k < n; ++k) art.skies.push_back(skyPicture(themes[k]));
    art.topBar = topBarPicture();
    art.heartEmpty = emptyHeart();
  }
};

// Pictures belong to no engine, so every run and test in the process shares one drawing.
std::mutex gDrawMutex;
std::shared_future<std::shared_ptr<const DrawnArt>> gDrawn;

const DrawnArt& drawn() {
  startDrawingMapArt();
  std::shared_future<std::shared_ptr<const DrawnArt>> f;
  {
    std::lock_guard lock(gDrawMutex);
    f = gDrawn;
  }
  return *f.get();  // the shared state lives on in gDrawn, so the reference stays valid
}

// The drawn pictures by resource path; the art generator writes each as a PNG at build time, and
// a PNG at that path (generated or hand-made) is what the game shows.
struct Slot {
  const char* path;
  std::shared_ptr<tc::Sprite> MapArt::*field;
};
constexpr Slot kSlots[] = {
    {"Map/level_opened", &MapArt::levelOpened},
    {"Map/level_current", &MapArt::levelCurrent},
    {"Map/level_locked", &MapArt::levelLocked},
    {"Map/road_dot", &MapArt::roadDot},
    {"Map/tick", &MapArt::tick},
    {"Map/plus", &MapArt::plus},
    {"Map/lock", &MapArt::lock},
    {"Map/badge", &MapArt::badge},
    {"Map/pointer", &MapArt::pointer},
    {"Map/avatar", &MapArt::avatar},
    {"Map/search", &MapArt::search},
    {"Map/ground", &MapArt::ground},
    {"Map/top_bar", &MapArt::topBar},
    {"Map/heart_empty", &MapArt::heartEmpty},
};
// "UI/star_full" and "UI/star_empty" belong to the interface art; drawn ones only stand in.
constexpr Slot kBorrowed[] = {{"UI/star_full", &MapArt::starFull}, {"UI/star_empty", &MapArt::starEmpty}};

std::string backgroundPath(size_t i) { return "Map/background_" + std::to_string(i + 1); }
std::string skyPath(size_t i) { return "Map/sky_" + std::to_string(i + 1); }

// The pictures kept by number: the strip's backgrounds and the skies above the last one.
void loadNumbered(tc::Engine& engine, std::vector<std::shared_ptr<tc::Sprite>>& out,
                  const std::vector<std::shared_ptr<tc::Sprite>>* drawnOnes, std::string (*path)(size_t),
                  bool& missing) {
  out.clear();
  for (size_t i = 0; i < kBackgroundCount; ++i) {
    auto s = engine.resources().sprite(path(i));
    if (!s) {
      missing = true;
      if (drawnOnes && i < drawnOnes->size()) s = (*drawnOnes)[i];
    }
    out.push_back(std::move(s));
  }
}

}  // namespace

void startDrawingMapArt() {
  std::lock_guard lock(gDrawMutex);
  if (!gDrawn.valid())
    gDrawn = std::async(std::launch::async, [] { return std::make_shared<const DrawnArt>(); }).share();
}

MapArt mapArt(tc::Engine& engine) {
  MapArt a;
  bool missing = false;
  auto load = [&](const Slot& s) {
    a.*s.field = engine.resources().sprite(s.path);
    missing |= !(a.*s.field);
  };
  for (const Slot& s : kSlots) load(s);
  for (const Slot& s : kBorrowed) load(s);
  loadNumbered(engine, a.backgrounds, nullptr, backgroundPath, missing);
  loadNumbered(engine, a.skies, nullptr, skyPath, missing);
  if (!missing) return a;
  // Without the generated pictures (a build without the art step): draw what is missing.
  const MapArt& d = drawn().art;
  for (const Slot& s : kSlots)
    if (!(a.*s.field)) a.*s.field = d.*s.field;
  for (const Slot& s : kBorrowed)
    if (!(a.*s.field)) a.*s.field = d.*s.field;
  bool ignored = false;
  loadNumbered(engine, a.backgrounds, &d.backgrounds, backgroundPath, ignored);
  loadNumbered(engine, a.skies, &d.skies, skyPath, ignored);
  return a;
}

std::vector<std::pair<std::string, std::shared_ptr<tc::Sprite>>> drawnMapPictures() {
  const MapArt& d = drawn().art;
  std::vector<std::pair<std::string, std::shared_ptr<tc::Sprite>>> out;
  for (const Slot& s : kSlots) out.emplace_back(s.path, d.*s.field);
  for (size_t i = 0; i < d.backgrounds.size(); ++i) out.emplace_back(backgroundPath(i), d.backgrounds[i]);
  for (size_t i = 0; i < d.skies.size(); ++i) out.emplace_back(skyPath(i), d.skies[i]);
  return out;
}
