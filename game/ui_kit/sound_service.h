#pragma once
// Where the game's sounds go. Every sound is named by its operation ("CookieCrushAudio"); the
// sound manager of the scene (the object "SFXManager") plays it. Tests and tools that want
// quiet use the silent twin.
#include <cstdint>
#include <memory>
#include <string_view>

#include "tc/object.h"

namespace tc {
class Engine;
}

class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual void play(std::string_view operation) = 0;
};

// Delivers the operation as a message to the scene object "SFXManager", when there is one.
class SceneSoundService final : public SoundService {
 public:
  explicit SceneSoundService(tc::Engine& engine) : engine_(engine) {}
  void play(std::string_view operation) override;

 private:
  tc::GameObject* manager();
  tc::Engine& engine_;
  tc::Ref<tc::GameObject> found_;
  // A scene without a manager is searched once a frame, not once a sound.
  int64_t missedFrame_ = -1;
  size_t missedAmong_ = 0;
};

class SilentSound final : public SoundService {
 public:
  void play(std::string_view) override {}
};

// The service this engine's sounds go to: the one given with useSoundService, else the scene's
// sound manager. A new engine starts with the scene's.
SoundService& soundService(tc::Engine& engine);
void useSoundService(tc::Engine& engine, std::shared_ptr<SoundService> service);

// Plays a sound operation ("ButtonClickAudio") through the engine's service.
void playSound(tc::Engine& engine, std::string_view operation);
