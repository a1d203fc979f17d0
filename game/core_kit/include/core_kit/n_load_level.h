#pragma once
// A button helper for delayed scene loads, opening an address, restarting and starting a game.
#include <memory>
#include <string>

#include "tc/audio.h"
#include "tc/coroutine.h"
#include "tc/object.h"

class NLoadLevel : public tc::Component {
 public:
  float loadDelay = 1;
  std::string urlName;
  std::string levelName;
  std::shared_ptr<tc::AudioClip> soundLoad;
  std::string soundSourceTag = "GameController";
  tc::Ref<tc::GameObject> soundSource;
  tc::Ref<tc::GameObject> gameController;

  void start() override;

  void LoadLevel();
  void LoadURL();
  void RestartLevel();
  void StartGame();

 private:
  enum class After { Load, Url, Restart };
  void begin(After what);
  tc::Task later(After what);
};
