/*
 * Draws text commands by rendering each distinct string once into a white texture and tinting that
 * texture at every copy. A draw turns the command into a key, looks the texture up and, on a miss,
 * opens or reuses a font to render it. The constructor has to find the font files and start
 * SDL_ttf first. Each use is stamped with the frame counter that endFrame() advances, and strings
 * left idle are freed there.
 */
#include "tc/sdl/text_renderer.h"

#include <algorithm>
#include <cmath>

#include "tc/log.h"

namespace tc {
namespace {
constexpr int64_t kKeepFrames = 90;  // a string unused this long is freed
constexpr size_t kMaxFonts = 48;     // resizing the window walks through many sizes

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

// 0, 1 and 2 mean left, centre and right; string() tests the same numbers in the key's align, so
// both must change together.
int horizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return 0;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return 2;
    default:
      return 1;
  }
}
int verticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 2;
    default:
      return 1;
  }
}
}  // namespace

std::vector<std::filesystem::path> TextRenderer::defaultFontDirs() {
  std::vector<std::filesystem::path> dirs;
  if (char* base = SDL_GetBasePath()) {  // an installed build carries its fonts beside it
    dirs.emplace_back(std::filesystem::path(base) / "fonts");
    SDL_free(base);
  }
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  dirs.emplace_back("/usr/share/fonts/TTF");
  dirs.emplace_back("/usr/local/share/fonts");
  return dirs;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::vector<std::filesystem::path>& fontDirs)
    : renderer_(renderer) {
  std::error_code ec;
  for (const auto& d : fontDirs) {
    if (regularFile_.empty() && std::filesystem::exists(d / "DejaVuSans.ttf", ec))
      regularFile_ = (d / "DejaVuSans.ttf").string();
    if (boldFile_.empty() && std::filesystem::exists(d / "DejaVuSans-Bold.ttf", ec))
      boldFile_ = (d / "DejaVuSans-Bold.ttf").string();
  }
  if (boldFile_.empty()) boldFile_ = regularFile_;
  if (regularFile_.empty()) {
    logWarning("Text: DejaVuSans.ttf not found (install fonts-dejavu-core); texts are not drawn");
    warned_ = true;
    return;
  }
  // Only a library started here is shut down by the destructor; SDL_ttf started by other code
  // stays up.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      logWarning(std::string("Text: TTF_Init failed: ") + TTF_GetError());
      regularFile_.clear();
      warned_ = true;
      return;
    }
    ttfStarted_ = true;
  }
}

// Fonts have to close before TTF_Quit(), and the renderer must still exist, since destroying it
// frees its textures too.
TextRenderer::~TextRenderer() {
  for (auto& [k, e] : strings_) SDL_DestroyTexture(e.texture);
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

// The pointer holds only until a later miss finds the cache full and closes every font, so callers
// use it at once.
TTF_Font* TextRenderer::font(int px, bool bold, int outline) {
  FontKey key{px, bold, outline};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  if (fonts_.size() >= kMaxFonts) {
    // Strings hold no font pointer, so dropping every font is safe; they reopen on demand.
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  TTF_Font* f = TTF_OpenFont((bold ? boldFile_ : regularFile_).c_str(), px);
  if (!f) {
    if (!warned_) logWarning(std::string("Text: can not open font: ") + TTF_GetError());
    warned_ = true;
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // The outline is a lasting setting of the font, which is why it is part of the key.
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_.emplace(key, f);
  return f;
}

// The result points into strings_ and stays good until endFrame() erases the entry. draw() holds
// one across a second call, so inserting must not move entries.
const TextRenderer::StringEntry* TextRenderer::string(const StringKey& key) {
  auto it = strings_.find(key);
  if (it != strings_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = font(key.px, key.bold, key.outline);
  if (!f) return nullptr;
  // Strings of different alignment share a font, so this is set again before each render.
  TTF_SetFontWrappedAlign(f, key.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER);
  // White, so one copy serves every colour through colour modulation.
  SDL_Surface* s =
      TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(key.wrap));
  if (!s) return nullptr;
  StringEntry e;
  e.texture = SDL_CreateTextureFromSurface(renderer_, s);
  e.w = s->w;
  e.h = s->h;
  e.lastUsed = frame_;
  SDL_FreeSurface(s);
  if (!e.texture) return nullptr;
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  return &strings_.emplace(key, e).first->second;
}

// In a box from 0 to 100, a text 40 wide starts at 0, 30 or 60. One 120 wide starts at -10 when
// centred and sticks out equally on both sides.
SDL_Rect TextRenderer::placeInBox(int w, int h, Vec2 boxMin, Vec2 boxMax, TextAnchor a) {
  const float boxW = boxMax.x - boxMin.x, boxH = boxMax.y - boxMin.y;
  float x = boxMin.x, y = boxMin.y;
  switch (horizontalOf(a)) {
    case 1:
      x += (boxW - static_cast<float>(w)) / 2;
      break;
    case 2:
      x = boxMax.x - static_cast<float>(w);
      break;
    default:
      break;
  }
  switch (verticalOf(a)) {
    case 1:
      y += (boxH - static_cast<float>(h)) / 2;
      break;
    case 2:
      y = boxMax.y - static_cast<float>(h);
      break;
    default:
      break;
  }
  return SDL_Rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), w, h};
}

void TextRenderer::draw(const DrawCommand& c) {
  if (!ready() || c.text.empty() || c.pixelSize < 1) return;
  const int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  // SDL_ttf takes a wrap of 0 as breaking at newlines only, so a very narrow box gets 1.
  const int wrap = std::max(1, static_cast<int>(std::floor(c.boxMax.x - c.boxMin.x)));
  const int align = horizontalOf(c.alignment);

  const StringEntry* body = string({c.text, px, c.bold, wrap, align, 0});
  if (!body) return;
  const SDL_Rect dst = placeInBox(body->w, body->h, c.boxMin, c.boxMax, c.alignment);

  if (c.outline.a > 0) {
    const int o = std::max(1, static_cast<int>(std::lround(c.pixelSize * 0.06f)));
    // The outlined glyphs are 2*o wider; giving the wrap that much more keeps the same line breaks.
    if (const StringEntry* ring = string({c.text, px, c.bold, wrap + 2 * o, align, o})) {
      // Shifting by o puts the ring evenly around the glyphs; it is copied first so that the body
      // covers its inside.
      SDL_Rect r{dst.x - o, dst.y - o, ring->w, ring->h};
      SDL_SetTextureColorMod(ring->texture, to8(c.outline.r), to8(c.outline.g), to8(c.outline.b));
      SDL_SetTextureAlphaMod(ring->texture, to8(c.outline.a * c.color.a));
      SDL_RenderCopy(renderer_, ring->texture, nullptr, &r);
    }
  }
  // The texture keeps the last tint it was given, and commands of other colours share it, so both
  // are set before every copy.
  SDL_SetTextureColorMod(body->texture, to8(c.color.r), to8(c.color.g), to8(c.color.b));
  SDL_SetTextureAlphaMod(body->texture, to8(c.color.a));
  SDL_RenderCopy(renderer_, body->texture, nullptr, &dst);
}

void TextRenderer::endFrame() {
  ++frame_;
  // A string last used in frame 30 is exactly 90 frames old at the sweep in frame 120, so it stays
  // until frame 150.
  if (frame_ % 30 != 0) return;
  for (auto it = strings_.begin(); it != strings_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = strings_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tc
