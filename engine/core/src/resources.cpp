#include "tc/resources.h"

#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>

#include "tc/files.h"
#include "tc/log.h"

namespace tc {
namespace fs = std::filesystem;

void Resources::addRoot(fs::path root) { roots_.push_back(std::move(root)); }

void Resources::registerPrefab(const std::string& path, PrefabBuilder builder) { prefabs_[path] = std::move(builder); }

const PrefabBuilder* Resources::prefab(const std::string& path) const {
  auto it = prefabs_.find(path);
  return it == prefabs_.end() ? nullptr : &it->second;
}

std::optional<fs::path> Resources::locate(const std::string& path, std::initializer_list<const char*> exts) const {
  // Resource paths are ours, but never let one climb out of a root.
  if (path.find("..") != std::string::npos) return std::nullopt;
  // A level opening asks for hundreds of pictures: plain strings and one stat each, no path
  // objects until one is found.
  std::string candidate;
  for (auto& root : roots_) {
    const std::string& base = root.native();
    for (const char* ext : exts) {
      candidate.assign(base);
      if (!candidate.empty() && candidate.back() != '/') candidate += '/';
      candidate += path;
      candidate += ext;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return fs::path(std::move(candidate));
    }
  }
  return std::nullopt;
}

std::shared_ptr<Sprite> Resources::sprite(const std::string& path) {
  auto it = sprites_.find(path);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Sprite> s;
  if (auto file = locate(path, {".png"})) {
    auto tex = Texture::fromFile(std::move(*file));
    if (tex->width() > 0)
      s = Sprite::whole(tex, baseName(path));
    else
      logWarning("Not a PNG picture: " + tex->file().string());
  }
  sprites_[path] = s;
  return s;
}

std::optional<std::string> Resources::text(const std::string& path) const {
  if (auto file = locate(path, {".json", ".txt", ""})) return readFile(*file);
  return std::nullopt;
}

namespace {
std::shared_ptr<AudioClip> loadClip(const fs::path& file, const std::string& path) {
  std::string err;
  auto c = file.extension() == ".wav" ? AudioClip::loadWav(file, &err) : AudioClip::loadSound(file, &err);
  if (!c)
    logWarning("Can not load sound " + file.string() + ": " + err);
  else
    c->name = Resources::baseName(path);
  return c;
}
}  // namespace

size_t Resources::unloadUnused() {
  size_t released = 0;
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // A copy of the sprite (a nine-sliced image) shares the texture: the texture must be free too.
    const auto& s = it->second;
    if (s && s.use_count() == 1 && (!s->texture || s->texture.use_count() == 1)) {
      it = sprites_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  for (auto it = clips_.begin(); it != clips_.end();) {
    if (it->second && it->second.use_count() == 1) {
      it = clips_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

std::shared_ptr<AudioClip> Resources::audioClip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  std::shared_ptr<AudioClip> c;
  if (auto file = locate(path, {".ogg", ".wav"})) c = loadClip(*file, path);
  clips_[path] = c;
  return c;
}

void Resources::preloadAudioClips(const std::vector<std::string>& paths) {
  struct Job {
    const std::string* path;
    fs::path file;
    std::shared_ptr<AudioClip> clip;
  };
  std::vector<Job> jobs;
  for (const std::string& p : paths)
    if (!clips_.count(p))
      if (auto file = locate(p, {".ogg", ".wav"})) jobs.push_back({&p, std::move(*file), nullptr});
  if (jobs.empty()) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].clip = loadClip(jobs[i].file, *jobs[i].path);
  };
  const size_t helpers = std::min<size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  for (Job& j : jobs) clips_[*j.path] = std::move(j.clip);
#if defined(__GLIBC__)
  // Each helper decoded into an allocator arena of its own; what the decoding let go of there
  // would stay resident for the whole game.
  if (!threads.empty()) malloc_trim(0);
#endif
}

std::string Resources::baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tc
