/*
 * Keeps one SDL texture per picture id, made on first use or ahead of it. loadSurface() decodes
 * into memory and may run on a helper thread, while upload() needs the renderer and stays on its
 * thread. get() runs both in turn for one picture; prefetch() spreads the decoding of a draw list
 * over threads, then uploads, so that get() finds the entries ready. sweep() frees what is no
 * longer owned or used.
 */
#include "tc/sdl/texture_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "tc/log.h"

namespace tc {

TextureCache::~TextureCache() {
  for (auto& [id, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  auto it = entries_.find(texture->id());
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  SDL_Texture* t = decode(*texture);
  // A failed load is stored as null too, so it is not decoded and logged again on each call. The
  // entry does not keep the picture alive; sweep() sees when its owner is gone.
  entries_.emplace(texture->id(), Entry{texture, t, frame_});
  return t;
}

// Helper threads run this at the same time, so it touches no members. On null, SDL's error holds
// the reason for upload() to log.
SDL_Surface* TextureCache::loadSurface(const Texture& t, std::string& what) {
  if (!t.file().empty()) {
    what = t.file().string();
    return IMG_Load(what.c_str());
  }
  if (!t.encoded().empty()) {
    what = "encoded picture";
    SDL_RWops* rw = SDL_RWFromConstMem(t.encoded().data(), static_cast<int>(t.encoded().size()));
    // The 1 makes IMG_Load_RW close the stream, also on failure.
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
  }
  if (!t.pixels().empty()) {
    what = "pixel picture";
    const size_t expected = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
    if (t.width() > 0 && t.height() > 0 && t.pixels().size() == expected)
      // SDL only reads the pixels while it copies them into the texture.
      return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels().data()), t.width(), t.height(), 32,
                                                t.width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_SetError("%d x %d pixels need %zu bytes, got %zu", t.width(), t.height(), expected, t.pixels().size());
    return nullptr;
  }
  what = "empty picture";
  SDL_SetError("no file, bytes or pixels");
  return nullptr;
}

// Takes over the surface and frees it even when no texture can be made. With a null surface the
// reason comes from SDL's error, so nothing may overwrite that first.
SDL_Texture* TextureCache::upload(Texture& t, SDL_Surface* surface, const std::string& what) {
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

SDL_Texture* TextureCache::decode(Texture& t) {
  std::string what;
  SDL_Surface* surface = loadSurface(t, what);
  return upload(t, surface, what);
}

void TextureCache::prefetch(const DrawList& list) {
  struct Job {
    std::shared_ptr<Texture> texture;
    SDL_Surface* surface = nullptr;
    std::string what, error;
  };
  std::vector<Job> jobs;
  std::unordered_set<uint64_t> seen;
  for (const DrawCommand& c : list.commands) {
    const auto& t = c.texture;
    // Pixels in memory cost only the copy; only files and encoded bytes are worth a thread.
    if (!t || (t->file().empty() && t->encoded().empty())) continue;
    // Two jobs for one id would make two textures, and emplace would drop the second without
    // destroying it.
    if (entries_.count(t->id()) || !seen.insert(t->id()).second) continue;
    jobs.push_back({t});
  }
  if (jobs.size() < 2) return;
  // 10 jobs on 8 cores give 3 helpers beside this thread, and batches of 8 and 2. An unknown core
  // count reads as 0, is raised to 1 and leaves no helpers.
  const size_t helpers =
      std::min<size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), size_t{4}}) - 1;
  // In batches, so only a few decoded pictures wait for their upload at any time: decoding all
  // of a scene before uploading any raised the program's peak memory.
  const size_t batch = (helpers + 1) * 2;
  for (size_t from = 0; from < jobs.size(); from += batch) {
    const size_t to = std::min(jobs.size(), from + batch);
    std::atomic<size_t> next{from};
    auto work = [&] {
      for (size_t i = next++; i < to; i = next++) {
        jobs[i].surface = loadSurface(*jobs[i].texture, jobs[i].what);
        if (!jobs[i].surface) jobs[i].error = SDL_GetError();  // SDL's error is per thread
      }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::min(helpers, to - from - 1); ++i) threads.emplace_back(work);
    work();
    for (std::thread& th : threads) th.join();
    // Textures are made on this thread: the renderer belongs to it.
    for (size_t i = from; i < to; ++i) {
      Job& j = jobs[i];
      // upload() reads this thread's error, so the helper's is carried over.
      if (!j.surface) SDL_SetError("%s", j.error.c_str());
      entries_.emplace(j.texture->id(), Entry{j.texture, upload(*j.texture, j.surface, j.what), frame_});
    }
  }
}

size_t TextureCache::sweep(int64_t idleFrames) {
  size_t freed = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // With idleFrames 100, a picture last used in frame 50 stays in frame 150 and goes in 151; 0
    // or less turns this test off.
    const bool idle = idleFrames > 0 && frame_ - it->second.lastUsed > idleFrames;
    if (it->second.owner.expired() || idle) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

}  // namespace tc
