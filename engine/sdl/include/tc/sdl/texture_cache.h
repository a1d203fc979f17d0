#pragma once
// GPU copies of the core's pictures, decoded on first use and kept by Texture::id().
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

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
  // Frees the copies of pictures nobody holds any more.
  void sweep();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;
    SDL_Texture* texture = nullptr;
  };
  SDL_Texture* decode(Texture& t);
  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace tc
