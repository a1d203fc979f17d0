#include "tc/resources.h"

#include <dirent.h>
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
#include <mutex>

#include "tc/files.h"
#include "tc/log.h"

namespace tc {
namespace fs = std::filesystem;

// Every regular file under one root, by its path below the root ("Prefabs/items/bluebox.png"),
// with a picture's size once it was asked for. Made once per process per root folder.
struct ResourceRootIndex {
  struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Entry {
    int w = -1, h = -1;  // -1: not read yet
  };
  Identity identity;
  std::unordered_map<std::string, Entry> files;
};

namespace {

ResourceRootIndex::Identity identityOf(const std::string& root) {
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return {st.st_dev, st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// `dir` is the folder's full path; what follows the first `rootLength` characters and a slash
// is a file's name in the index.
void listFiles(std::string& dir, size_t rootLength, ResourceRootIndex& index, int depth) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    const size_t length = dir.size();
    dir += '/';
    dir += n;
    unsigned char type = e->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st {};
      type = ::stat(dir.c_str(), &st) != 0 ? DT_UNKNOWN
             : S_ISDIR(st.st_mode)         ? DT_DIR
             : S_ISREG(st.st_mode)         ? DT_REG
                                           : DT_UNKNOWN;
    }
    if (type == DT_DIR && depth < 32)  // a folder linked into itself ends here
      listFiles(dir, rootLength, index, depth + 1);
    else if (type == DT_REG)
      index.files.emplace(dir.substr(rootLength + 1), ResourceRootIndex::Entry{});
    dir.resize(length);
  }
  ::closedir(d);
}

std::mutex& indexMutex() {
  static std::mutex m;
  return m;
}

// The roots listed so far in this process, by their path as given.
std::unordered_map<std::string, std::shared_ptr<ResourceRootIndex>>& knownRoots() {
  static std::unordered_map<std::string, std::shared_ptr<ResourceRootIndex>> roots;
  return roots;
}

std::string rootKey(const fs::path& root) {
  std::string key = root.native();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Paths the index can answer: relative, and no "." segment or doubled slash, so they are
// spelled as the listing spells them. Anything else is asked of the file system.
bool indexable(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find("//") != std::string::npos) return false;
  if (path == "." || path.rfind("./", 0) == 0 || path.find("/./") != std::string::npos) return false;
  return path.size() < 2 || path.compare(path.size() - 2, 2, "/.") != 0;
}

}  // namespace

void Resources::addRoot(fs::path root) {
  const std::string key = rootKey(root);
  const ResourceRootIndex::Identity id = identityOf(key);
  std::shared_ptr<ResourceRootIndex> index;
  {
    std::lock_guard lock(indexMutex());
    auto& known = knownRoots()[key];
    if (!known || known->identity != id) {
      known = std::make_shared<ResourceRootIndex>();
      known->identity = id;
      if (id != ResourceRootIndex::Identity{}) {
        std::string dir = key;
        listFiles(dir, key.size(), *known, 0);
      }
    }
    index = known;
  }
  roots_.push_back(std::move(root));
  indexes_.push_back(std::move(index));
}

void Resources::registerPrefab(const std::string& path, PrefabBuilder builder) { prefabs_[path] = std::move(builder); }

const PrefabBuilder* Resources::prefab(const std::string& path) const {
  auto it = prefabs_.find(path);
  return it == prefabs_.end() ? nullptr : &it->second;
}

std::optional<fs::path> Resources::locate(const std::string& path, std::initializer_list<const char*> exts) const {
  // Resource paths are ours, but never let one climb out of a root.
  if (path.find("..") != std::string::npos) return std::nullopt;
  if (indexable(path)) {
    thread_local std::string name;  // keeps its room: no allocation for a look-up
    std::lock_guard lock(indexMutex());
    for (size_t r = 0; r < roots_.size(); ++r)
      for (const char* ext : exts) {
        name.assign(path);
        name += ext;
        if (indexes_[r]->files.count(name)) {
          std::string file = rootKey(roots_[r]);
          file += '/';
          file += name;
          return fs::path(std::move(file));
        }
      }
    return std::nullopt;
  }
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

std::optional<Resources::Located> Resources::locatePicture(const std::string& path) const {
  if (path.find("..") != std::string::npos) return std::nullopt;
  if (!indexable(path)) {
    auto file = locate(path, {".png"});
    if (!file) return std::nullopt;
    Located l{std::move(*file)};
    if (!readPngSize(l.file, l.w, l.h)) l.w = l.h = 0;
    return l;
  }
  thread_local std::string name;
  std::lock_guard lock(indexMutex());
  name.assign(path);
  name += ".png";
  for (size_t r = 0; r < roots_.size(); ++r) {
    auto it = indexes_[r]->files.find(name);
    if (it == indexes_[r]->files.end()) continue;
    Located l{rootKey(roots_[r]) + '/' + name};
    ResourceRootIndex::Entry& e = it->second;
    if (e.w < 0 && !readPngHeader(l.file, e.w, e.h)) e.w = e.h = 0;  // read once per process
    l.w = e.w;
    l.h = e.h;
    return l;
  }
  return std::nullopt;
}

std::shared_ptr<Sprite> Resources::sprite(const std::string& path) {
  auto it = sprites_.find(path);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Sprite> s;
  if (auto pic = locatePicture(path)) {
    auto tex = Texture::fromFile(std::move(pic->file), pic->w, pic->h);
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
