/*
 * Draws text commands through an SDL renderer, keeping rastered lines as textures so that a line
 * shown again need not be rastered again. draw takes the lines a command already carries, or wraps
 * and places its text itself, and hands them to drawLines, which gets textures from string and
 * copies them with paint. The cache is keyed by text, pixel size, boldness and outline width, but
 * not by colour, which is applied at each copy. endFrame advances the clock that ages the entries,
 * so it must be called once a frame.
 */
#include "tc/sdl/text_renderer.h"

#include <algorithm>
#include <cmath>

#include "tc/log.h"
#include "tc/text_layout.h"

namespace tc {
namespace {
constexpr int64_t kKeepFrames = 90;  // a string unused this long is freed

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

// Anchor values must run row by row through a grid of three: 5 gives column 2 (right) and row 1
// (middle).
int horizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
int verticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

// Reads rgba if given, otherwise alpha; either is packed without gaps, w by h. Returns null on
// failure, and the caller owns the texture.
SDL_Texture* upload(SDL_Renderer* r, int w, int h, const uint8_t* alpha, const uint8_t* rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Surface rows lie pitch bytes apart, which may be more than 4 * w.
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      if (rgba) {
        std::copy_n(rgba + 4 * i, 4, row + 4 * x);
      } else {
        row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;  // white: one copy serves every colour
        row[4 * x + 3] = alpha[i];
      }
    }
  }
  SDL_Texture* t = r ? SDL_CreateTextureFromSurface(r, s) : nullptr;
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

std::vector<std::filesystem::path> TextRenderer::defaultFontDirs() {
  std::vector<std::filesystem::path> dirs;
  if (char* base = SDL_GetBasePath()) {  // an installed build may carry its fonts beside it
    dirs.emplace_back(std::filesystem::path(base) / "fonts");
    SDL_free(base);
  }
  // The tc:: is needed: without it the member function would call itself without end.
  for (auto& d : tc::defaultFontDirs()) dirs.push_back(std::move(d));
  return dirs;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::shared_ptr<const TextShaper> shaper)
    : renderer_(renderer), shaper_(std::move(shaper)) {
  if (!shaper_) {
    const auto dirs = defaultFontDirs();
    std::error_code ec;
    // A separate shaper is made only when the program's own fonts folder exists. With ec, a failed
    // lookup gives false instead of throwing.
    const bool own = !dirs.empty() && dirs.front() != tc::defaultFontDirs().front() &&
                     std::filesystem::is_directory(dirs.front(), ec);
    shaper_ = own ? std::make_shared<const TextShaper>(dirs) : TextShaper::shared();
  }
  if (!shaper_->ready()) {
    logWarning("Text: no font to draw with; texts are not drawn");
    warned_ = true;
  }
}

// The textures belong to the renderer, so it must still exist here.
TextRenderer::~TextRenderer() {
  for (auto& [k, e] : strings_) {
    SDL_DestroyTexture(e.texture);
    if (e.colour) SDL_DestroyTexture(e.colour);
  }
}

// Null means nothing to draw or a failed upload; neither is cached, so the next call tries again.
// drawLines holds one result across a second call, so strings_ must not move its entries on
// insertion.
const TextRenderer::StringEntry* TextRenderer::string(const StringKey& key) {
  auto it = strings_.find(key);
  if (it != strings_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const LineRaster r = shaper_->raster(key.text, key.px, key.bold, key.outline);
  if (r.w <= 0 || r.h <= 0) return nullptr;
  StringEntry e;
  e.w = r.w;
  e.h = r.h;
  e.lastUsed = frame_;
  e.texture = upload(renderer_, r.w, r.h, r.alpha.data(), nullptr);
  if (!e.texture) return nullptr;
  if (!r.colour.empty()) e.colour = upload(renderer_, r.w, r.h, nullptr, r.colour.data());
  return &strings_.emplace(key, e).first->second;
}

// Unlike measure, this rasters the line and leaves it in the cache.
LineSize TextRenderer::drawnSize(const std::string& line, int px, bool bold) {
  const StringEntry* e = string({line, px, bold, 0});
  return e ? LineSize{e->w, e->h} : LineSize{};
}

// For a box from 100 to 300 and w 50, centring gives 100 + (200 - 50) / 2 = 175 and right
// alignment 250. Content wider than the box spills equally on both sides when centred.
SDL_Rect TextRenderer::placeInBox(int w, int h, Vec2 boxMin, Vec2 boxMax, TextAnchor a) {
  const float boxW = boxMax.x - boxMin.x, boxH = boxMax.y - boxMin.y;
  float x = boxMin.x, y = boxMin.y;
  if (horizontalOf(a) == 1) x += (boxW - static_cast<float>(w)) / 2;
  if (horizontalOf(a) == 2) x = boxMax.x - static_cast<float>(w);
  if (verticalOf(a) == 1) y += (boxH - static_cast<float>(h)) / 2;
  if (verticalOf(a) == 2) y = boxMax.y - static_cast<float>(h);
  return SDL_Rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), w, h};
}

LineSize TextRenderer::measure(const std::string& line, int px, bool bold) const {
  return shaper_->line(line, px, bold);
}

int TextRenderer::lineSkip(int px, bool bold) const { return shaper_->lineSkip(px, bold); }

void TextRenderer::paint(const StringEntry& e, int x, int y, Color tint, float alpha) {
  SDL_Rect r{x, y, e.w, e.h};
  // Set before each copy, since the cached texture still has the tint and alpha of its last use.
  SDL_SetTextureColorMod(e.texture, to8(tint.r), to8(tint.g), to8(tint.b));
  SDL_SetTextureAlphaMod(e.texture, to8(alpha));
  SDL_RenderCopy(renderer_, e.texture, nullptr, &r);
  // The colour layer gets the alpha but no tint, so it keeps its own colours.
  if (e.colour) {
    SDL_SetTextureAlphaMod(e.colour, to8(alpha));
    SDL_RenderCopy(renderer_, e.colour, nullptr, &r);
  }
}

void TextRenderer::drawLines(const DrawCommand& c, const std::vector<std::string>& lines, Vec2 inkMin, Vec2 inkMax,
                             int skip, int o) {
  const int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  const int align = horizontalOf(c.alignment);
  const int left = static_cast<int>(std::lround(inkMin.x)) + o;
  const int right = static_cast<int>(std::lround(inkMax.x)) - o;
  int y = static_cast<int>(std::lround(inkMin.y)) + o;
  for (const std::string& line : lines) {
    const StringEntry* body = line.empty() ? nullptr : string({line, px, c.bold, 0});
    if (body) {
      const int x = align == 0 ? left : align == 2 ? right - body->w : left + (right - left - body->w) / 2;
      // The ring goes first so the text covers its inside. Its alpha is multiplied by the text's,
      // so both fade together.
      if (o > 0)
        if (const StringEntry* ring = string({line, px, c.bold, o}))
          paint(*ring, x - o, y - o, c.outline, c.outline.a * c.color.a);
      paint(*body, x, y, c.color, c.color.a);
    }
    // Empty lines and lines without a texture still take up their height.
    y += skip;
  }
}

void TextRenderer::draw(const DrawCommand& c) {
  if (!ready() || c.text.empty() || c.pixelSize < 1) return;
  if (!c.lines.empty()) {
    drawLines(c, c.lines, c.inkMin, c.inkMax, c.lineSkip, c.outline.a > 0 ? c.outlinePx : 0);
    return;
  }
  // Not laid out by the core: broken to the box width here, with the same measuring.
  const int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  const int o = c.outline.a > 0 ? outlinePixels(px) : 0;
  const int wrap = std::max(1, static_cast<int>(std::floor(c.boxMax.x - c.boxMin.x)));
  const std::vector<std::string> lines = wrapLines(*shaper_, c.text, px, c.bold, wrap);
  int w = 0, h = 0;
  const int skip = shaper_->lineSkip(px, c.bold);
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineSize s = shaper_->line(lines[i], px, c.bold);
    w = std::max(w, s.w);
    h = std::max(h, static_cast<int>(i) * skip + s.h);
  }
  // Room for the outline on both sides, which drawLines takes off again.
  const SDL_Rect dst = placeInBox(w + 2 * o, h + 2 * o, c.boxMin, c.boxMax, c.alignment);
  drawLines(c, lines, {static_cast<float>(dst.x), static_cast<float>(dst.y)},
            {static_cast<float>(dst.x + dst.w), static_cast<float>(dst.y + dst.h)}, skip, o);
}

void TextRenderer::endFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = strings_.begin(); it != strings_.end();) {
    // With a sweep every 30 frames, a string goes 91 to 120 frames after its last use.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      if (it->second.colour) SDL_DestroyTexture(it->second.colour);
      it = strings_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tc
