#include "tc/resources.h"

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
  std::error_code ec;
  for (auto& root : roots_)
    for (const char* ext : exts) {
      fs::path p = root / (path + ext);
      if (fs::is_regular_file(p, ec)) return p;
    }
  return std::nullopt;
}

std::shared_ptr<Sprite> Resources::sprite(const std::string& path) {
  auto it = sprites_.find(path);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Sprite> s;
  if (auto file = locate(path, {".png"})) {
    auto tex = Texture::fromFile(*file);
    if (tex->width() > 0)
      s = Sprite::whole(tex, baseName(path));
    else
      logWarning("Not a PNG picture: " + file->string());
  }
  sprites_[path] = s;
  return s;
}

std::optional<std::string> Resources::text(const std::string& path) const {
  if (auto file = locate(path, {".json", ".txt", ""})) return readFile(*file);
  return std::nullopt;
}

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
  if (auto file = locate(path, {".ogg", ".wav"})) {
    std::string err;
    c = file->extension() == ".wav" ? AudioClip::loadWav(*file, &err) : AudioClip::loadSound(*file, &err);
    if (!c)
      logWarning("Can not load sound " + file->string() + ": " + err);
    else
      c->name = baseName(path);
  }
  clips_[path] = c;
  return c;
}

std::string Resources::baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tc
