#pragma once
// Paints the core's DrawList with SDL_Renderer into the letterboxed game view.
#include <SDL.h>

#include <vector>

#include "tc/draw_list.h"
#include "tc/sdl/letterbox.h"
#include "tc/sdl/text_renderer.h"
#include "tc/sdl/texture_cache.h"

namespace tc {

class DrawListPainter {
 public:
  explicit DrawListPainter(SDL_Renderer* renderer);

  // Clears the whole target to the bar colour, then paints the list inside `view`.
  // Leaves the viewport set to the view (a screenshot reads exactly the game view).
  void paint(const DrawList& list, const Letterbox& view);
  // Housekeeping once a frame: frees pictures and strings no longer used.
  void endFrame();

  TextureCache& textures() { return textures_; }
  TextRenderer& text() { return text_; }
  Color barColor = Color::black();

 private:
  void flush();
  void setClip(const std::optional<ClipRect>& clip);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextRenderer text_;
  std::vector<SDL_Vertex> batch_;
  SDL_Texture* batchTexture_ = nullptr;
  std::optional<ClipRect> clip_;
  int frame_ = 0;
};

}  // namespace tc
