#pragma once
// GPU copies of the core's pictures, decoded on first use and kept by Texture::id().
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "tc/draw_list.h"
#include "tc/texture.h"

namespace tc {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null when the picture cannot be decoded (logged once; not retried every frame).
  SDL_Texture* get(const std::shared_ptr<Texture>& texture);
  // Decodes the pictures of this list that have no copy yet side by side on worker threads
  // (a scene's first frame meets dozens of PNG files at once), so get() then finds them.
  void prefetch(const DrawList& list);
  // Frees the copies of pictures nobody holds any more, and of those not drawn for
  // `idleFrames` frames (0: keep them); such a picture is decoded again when next drawn.
  // Returns how many were freed.
  size_t sweep(int64_t idleFrames = 0);
  // Counts frames for the idle check (the painter calls it once a frame).
  void endFrame() { ++frame_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;
    SDL_Texture* texture = nullptr;
    int64_t lastUsed = 0;  // frame
  };
  SDL_Texture* decode(Texture& t);
  // The picture's pixels, or null with SDL's error set; touches nothing shared.
  static SDL_Surface* loadSurface(const Texture& t, std::string& what);
  SDL_Texture* upload(Texture& t, SDL_Surface* surface, const std::string& what);
  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Entry> entries_;
  int64_t frame_ = 0;
};

}  // namespace tc
