#include "tc/sdl/draw_list_painter.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>

namespace tc {
namespace {
// A picture not drawn for this long (10 s at 60 frames a second) gives back its renderer copy:
// a level draws each popup's and effect's pictures for a moment, and kept them all until the
// next scene.
constexpr int64_t kIdleTextureFrames = 600;

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

bool sameClip(const std::optional<ClipRect>& a, const std::optional<ClipRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}
}  // namespace

DrawListPainter::DrawListPainter(SDL_Renderer* renderer) : renderer_(renderer), textures_(renderer), text_(renderer) {}

DrawListPainter::~DrawListPainter() {
  for (SDL_Texture* t : {frameTarget_, blurTargets_[0], blurTargets_[1], sideCache_})
    if (t) SDL_DestroyTexture(t);
}

SDL_Texture* DrawListPainter::target(SDL_Texture*& slot, int w, int h) {
  int tw = 0, th = 0;
  if (slot && SDL_QueryTexture(slot, nullptr, nullptr, &tw, &th) == 0 && tw == w && th == h) return slot;
  if (slot) SDL_DestroyTexture(slot);
  slot = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (slot) SDL_SetTextureScaleMode(slot, SDL_ScaleModeLinear);
  return slot;
}

void DrawListPainter::paintSides(SDL_Texture* frame, const Letterbox& view) {
  int outW = 0, outH = 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  // Stretching a picture costs by the pixel (dearly on the software renderer), so the blurred
  // sides are drawn into a window-sized picture a few times a second and copied as they are in
  // the frames between: a blur that lags a few frames behind is not seen.
  SDL_Texture* before = sideCache_;
  SDL_Texture* cache = target(sideCache_, outW, outH);
  if (cache != before) sideAge_ = 0;
  if (!cache || sideAge_-- <= 0) {
    sideAge_ = kSideRefreshFrames;
    // Shrunk twice by four with smoothing, then stretched back: a cheap wide blur.
    SDL_Texture* src = frame;
    int w = view.w, h = view.h;
    for (SDL_Texture*& slot : blurTargets_) {
      const int sw = std::max(1, w / 4), sh = std::max(1, h / 4);
      SDL_Texture* small = target(slot, sw, sh);
      if (!small || SDL_SetRenderTarget(renderer_, small) != 0) break;
      SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer_, src, nullptr, nullptr);
      src = small;
      w = sw;
      h = sh;
    }
    SDL_SetRenderTarget(renderer_, cache);
    // The blurred frame covers the whole window, centred on the view, dimmed so the game stands out.
    const float scale = std::max(static_cast<float>(outW) / view.w, static_cast<float>(outH) / view.h);
    const int coverW = static_cast<int>(std::ceil(view.w * scale));
    const int coverH = static_cast<int>(std::ceil(view.h * scale));
    SDL_Rect cover{view.x + view.w / 2 - coverW / 2, view.y + view.h / 2 - coverH / 2, coverW, coverH};
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(src, 150, 150, 160);
    SDL_RenderCopy(renderer_, src, nullptr, &cover);
    SDL_SetTextureColorMod(src, 255, 255, 255);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_RenderSetViewport(renderer_, nullptr);
  if (!cache) return;
  SDL_SetTextureBlendMode(cache, SDL_BLENDMODE_NONE);
  const SDL_Rect strips[] = {{0, 0, view.x, outH},
                             {view.x + view.w, 0, outW - view.x - view.w, outH},
                             {view.x, 0, view.w, view.y},
                             {view.x, view.y + view.h, view.w, outH - view.y - view.h}};
  for (const SDL_Rect& strip : strips)
    if (strip.w > 0 && strip.h > 0) SDL_RenderCopy(renderer_, cache, &strip, &strip);
}

void DrawListPainter::setClip(const std::optional<ClipRect>& clip) {
  clip_ = clip;
  if (clip) {
    SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(renderer_, &r);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
}

void DrawListPainter::flush() {
  if (!batch_.empty())
    SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
  batch_.clear();
}

void DrawListPainter::paint(const DrawList& list, const Letterbox& view) {
  textures_.prefetch(list);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, to8(barColor.r), to8(barColor.g), to8(barColor.b), 255);
  SDL_RenderClear(renderer_);
  if (view.empty()) return;

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const bool sides = fillSides && (view.w < outW || view.h < outH) && !SDL_GetRenderTarget(renderer_);
  SDL_Texture* frame = sides ? target(frameTarget_, view.w, view.h) : nullptr;
  if (frame && SDL_SetRenderTarget(renderer_, frame) != 0) frame = nullptr;
  SDL_Rect vp = frame ? SDL_Rect{0, 0, view.w, view.h} : SDL_Rect{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(renderer_, &vp);
  paintCommands(list);
  if (!frame) return;

  paintSides(frame, view);
  SDL_Rect dst{view.x, view.y, view.w, view.h};
  SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, frame, nullptr, &dst);
  SDL_RenderSetViewport(renderer_, &dst);
}

void DrawListPainter::paintCommands(const DrawList& list) {
  const Color& bg = list.clearColor;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, to8(bg.r), to8(bg.g), to8(bg.b), 255);
  SDL_RenderFillRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  clip_.reset();
  batchTexture_ = nullptr;
  for (const DrawCommand& c : list.commands) {
    if (c.kind == DrawCommand::Kind::Text) {
      flush();
      if (!sameClip(c.clip, clip_)) setClip(c.clip);
      text_.draw(c);
      continue;
    }
    if (c.vertices.size() < 3) continue;
    SDL_Texture* tex = nullptr;
    if (c.texture) {
      tex = textures_.get(c.texture);
      if (!tex) continue;  // undecodable picture: skip rather than paint a white block
    }
    // Consecutive triangles with the same picture and clip go out as one call.
    if (tex != batchTexture_ || !sameClip(c.clip, clip_)) {
      flush();
      batchTexture_ = tex;
      if (!sameClip(c.clip, clip_)) setClip(c.clip);
    }
    const size_t whole = c.vertices.size() - c.vertices.size() % 3;
    for (size_t i = 0; i < whole; ++i) {
      const Vertex& v = c.vertices[i];
      batch_.push_back(SDL_Vertex{SDL_FPoint{v.pos.x, v.pos.y},
                                  SDL_Color{to8(v.color.r), to8(v.color.g), to8(v.color.b), to8(v.color.a)},
                                  SDL_FPoint{v.uv.x, v.uv.y}});
    }
  }
  flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void DrawListPainter::endFrame() {
  text_.endFrame();
  textures_.endFrame();
  if (++frame_ % 120 == 0 && textures_.sweep(kIdleTextureFrames) > 0) {
#if defined(__GLIBC__)
    malloc_trim(0);  // the freed pixels would otherwise stay resident in the allocator
#endif
  }
}

}  // namespace tc
