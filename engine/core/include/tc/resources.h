#pragma once
// Resources by path: "Prefabs/items/bluebox", "Levels/12".
// A prefab is built by code registered under its path; pictures, texts and sounds are files
// found under the resource roots, first root first (so a file in the source tree overrides
// a generated one).
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tc/audio.h"
#include "tc/texture.h"

namespace tc {

class Engine;
class GameObject;
struct ResourceRootIndex;

// Fills a fresh object (already named "<name>(Clone)") with the prefab's components and children.
using PrefabBuilder = std::function<void(GameObject& root)>;

class Resources {
 public:
  Resources() = default;
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The files under a root are listed once per process (again when a later engine adds the
  // same root and the folder itself was made anew or changed): a level opening looks hundreds
  // of pictures up without asking the file system, and a picture's size is read from its file
  // once. Files added inside a root's folders while the program runs are not seen.
  void addRoot(std::filesystem::path root);
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  void registerPrefab(const std::string& path, PrefabBuilder builder);
  bool hasPrefab(const std::string& path) const { return prefabs_.count(path) != 0; }
  const PrefabBuilder* prefab(const std::string& path) const;

  // First existing "<root>/<path><ext>" for the given extensions, in root order.
  std::optional<std::filesystem::path> locate(const std::string& path, std::initializer_list<const char*> exts) const;
  // Cached; null when there is no picture at that path.
  std::shared_ptr<Sprite> sprite(const std::string& path);
  // ".json", ".txt" or the bare path; nullopt when none exists.
  std::optional<std::string> text(const std::string& path) const;
  std::shared_ptr<AudioClip> audioClip(const std::string& path);
  // Short Ogg clips are only looked at here and decoded when a voice first needs them to sound;
  // this decodes every one cached and still waiting on one low-priority thread, so later first
  // plays find them ready (the backend calls it once sound is heard, after the first frame).
  void decodeAudioInBackground();
  // Lets go of cached pictures and sounds that nothing else holds (an image, a voice, this
  // frame's draw list); they load again when asked for. Returns how many were released.
  size_t unloadUnused();

  // Last segment of a resource path: "Prefabs/items/bluebox" -> "bluebox".
  static std::string baseName(const std::string& path);

 private:
  // A picture's file and its size (0 x 0 when it is not a PNG).
  struct Located {
    std::filesystem::path file;
    int w = 0, h = 0;
  };
  std::optional<Located> locatePicture(const std::string& path) const;

  std::vector<std::filesystem::path> roots_;
  std::vector<std::shared_ptr<ResourceRootIndex>> indexes_;  // one per root, shared by every engine
  std::map<std::string, PrefabBuilder> prefabs_;
  std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::thread decoder_;
  std::atomic<bool> stopDecoding_{false};
};

}  // namespace tc
