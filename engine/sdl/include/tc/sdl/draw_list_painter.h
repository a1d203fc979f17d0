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
  // Fill the window's sides around the view with the frame itself, blurred and dimmed, as
  // phone games do on wider screens, instead of plain bars.
  bool fillSides = false;
  ~DrawListPainter();
  DrawListPainter(const DrawListPainter&) = delete;
  DrawListPainter& operator=(const DrawListPainter&) = delete;
  // Housekeeping once a frame: frees pictures and strings no longer used.
  void endFrame();

  TextureCache& textures() { return textures_; }
  TextRenderer& text() { return text_; }
  Color barColor = Color::black();

 private:
  void flush();
  void setClip(const std::optional<ClipRect>& clip);
  void paintCommands(const DrawList& list);
  // A render target of that size in `slot`, made again when the size changed; null if the
  // renderer has none.
  SDL_Texture* target(SDL_Texture*& slot, int w, int h);
  void paintSides(SDL_Texture* frame, const Letterbox& view);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextRenderer text_;
  std::vector<SDL_Vertex> batch_;
  SDL_Texture* batchTexture_ = nullptr;
  std::optional<ClipRect> clip_;
  int frame_ = 0;
  SDL_Texture* frameTarget_ = nullptr;
  SDL_Texture* blurTargets_[2] = {nullptr, nullptr};
  SDL_Texture* sideCache_ = nullptr;  // the blurred sides, window-sized
  int sideAge_ = 0;                   // frames until the sides are drawn again
  static constexpr int kSideRefreshFrames = 8;
};

}  // namespace tc
