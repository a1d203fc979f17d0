#include "tc/resources.h"

#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>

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
  auto c = file.extension() == ".wav" ? AudioClip::loadWav(file, &err) : AudioClip::openSound(file, &err);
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

void Resources::decodeAudioInBackground() {
  if (decoder_.joinable()) return;
  std::vector<std::shared_ptr<const AudioClip>> waiting;
  for (auto& [path, clip] : clips_)
    if (clip && !clip->playable()) waiting.push_back(clip);
  if (waiting.empty()) return;
  decoder_ = std::thread([this, waiting = std::move(waiting)] {
#if defined(__linux__)
    // Below the game's own threads: this only saves a first play from decoding its clip.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    for (const auto& clip : waiting) {
      if (stopDecoding_) break;
      clip->decode();
    }
#if defined(__GLIBC__)
    // The decoder's scratch went to this thread's own allocator arena, which would otherwise
    // keep it resident for the whole game.
    malloc_trim(0);
#endif
  });
}

Resources::~Resources() {
  stopDecoding_ = true;
  if (decoder_.joinable()) decoder_.join();
}

std::string Resources::baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tc
