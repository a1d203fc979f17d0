#include "sound_service.h"

#include <cstdint>

#include "tc/engine.h"

namespace {
// The service given for one engine; another engine (a later test's) finds it not its own.
struct Installed {
  uint64_t engineId = 0;
  std::shared_ptr<SoundService> service;
};
Installed& installed() {
  static Installed i;
  return i;
}
}  // namespace

void SceneSoundService::play(std::string_view operation) {
  if (auto* sfx = engine_.find("SFXManager")) sfx->sendMessage(operation);
}

SoundService& soundService(tc::Engine& engine) {
  Installed& i = installed();
  if (i.service && i.engineId == engine.id()) return *i.service;
  i.engineId = engine.id();
  i.service = std::make_shared<SceneSoundService>(engine);
  return *i.service;
}

void useSoundService(tc::Engine& engine, std::shared_ptr<SoundService> service) {
  Installed& i = installed();
  i.engineId = engine.id();
  i.service = service ? std::move(service) : std::make_shared<SceneSoundService>(engine);
}

void playSound(tc::Engine& engine, std::string_view operation) { soundService(engine).play(operation); }
