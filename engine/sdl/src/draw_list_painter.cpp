#include "tc/sdl/draw_list_painter.h"

#include <cmath>

namespace tc {
namespace {
Uint8 to8(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

bool sameClip(const std::optional<ClipRect>& a, const std::optional<ClipRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}
}  // namespace

DrawListPainter::DrawListPainter(SDL_Renderer* renderer) : renderer_(renderer), textures_(renderer), text_(renderer) {}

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
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, to8(barColor.r), to8(barColor.g), to8(barColor.b), 255);
  SDL_RenderClear(renderer_);
  if (view.empty()) return;

  SDL_Rect vp{view.x, view.y, view.w, view.h};
  SDL_RenderSetViewport(renderer_, &vp);
  const Color& bg = list.clearColor;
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
  if (++frame_ % 120 == 0) textures_.sweep();
}

}  // namespace tc
