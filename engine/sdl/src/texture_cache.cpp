#include "tc/sdl/texture_cache.h"

#include <SDL_image.h>

#include <string>

#include "tc/log.h"

namespace tc {

TextureCache::~TextureCache() {
  for (auto& [id, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  auto it = entries_.find(texture->id());
  if (it != entries_.end()) return it->second.texture;
  SDL_Texture* t = decode(*texture);
  entries_.emplace(texture->id(), Entry{texture, t});
  return t;
}

SDL_Texture* TextureCache::decode(Texture& t) {
  SDL_Surface* surface = nullptr;
  std::string what;
  if (!t.file().empty()) {
    what = t.file().string();
    surface = IMG_Load(what.c_str());
  } else if (!t.encoded().empty()) {
    what = "encoded picture";
    SDL_RWops* rw = SDL_RWFromConstMem(t.encoded().data(), static_cast<int>(t.encoded().size()));
    surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  } else if (!t.pixels().empty()) {
    what = "pixel picture";
    const size_t expected = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
    if (t.width() > 0 && t.height() > 0 && t.pixels().size() == expected) {
      // SDL only reads the pixels while it copies them into the texture below.
      surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels().data()), t.width(), t.height(), 32,
                                                   t.width() * 4, SDL_PIXELFORMAT_RGBA32);
    } else {
      SDL_SetError("%d x %d pixels need %zu bytes, got %zu", t.width(), t.height(), expected, t.pixels().size());
    }
  } else {
    what = "empty picture";
    SDL_SetError("no file, bytes or pixels");
  }
  if (!surface) {
    logWarning("Can not load texture " + what + ": " + SDL_GetError());
    return nullptr;
  }
  if (surface->w != t.width() || surface->h != t.height()) t.setSize(surface->w, surface->h);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!tex) {
    logWarning("Can not create texture for " + what + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

void TextureCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tc
