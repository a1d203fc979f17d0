/*
 * Routes sound operations through one process-wide slot, tagged with the id of the engine it was
 * set for. playSound() asks soundService(), which puts a SceneSoundService in the slot when it is
 * empty or tagged for another engine; that service looks up the scene's manager and sends it the
 * message.
 */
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

tc::GameObject* SceneSoundService::manager() {
  static constexpr std::string_view kName = "SFXManager";
  if (tc::GameObject* go = found_.get(); go && go->name == kName && go->activeInHierarchy() && !go->isDestroying())
    return go;
  const int64_t frame = engine_.time().frameCount;
  // A miss holds for the same frame and object count, so a changed count allows a new search
  // within the frame.
  if (frame == missedFrame_ && engine_.objectCount() == missedAmong_) return nullptr;
  found_ = engine_.find(kName);
  if (!found_) {
    missedFrame_ = frame;
    missedAmong_ = engine_.objectCount();
  }
  return found_.get();
}

void SceneSoundService::play(std::string_view operation) {
  if (tc::GameObject* sfx = manager()) sfx->sendMessage(operation);
}

SoundService& soundService(tc::Engine& engine) {
  Installed& i = installed();
  // The reference stays good only until the slot is filled again.
  if (i.service && i.engineId == engine.id()) return *i.service;
  i.engineId = engine.id();
  i.service = std::make_shared<SceneSoundService>(engine);
  return *i.service;
}

void useSoundService(tc::Engine& engine, std::shared_ptr<SoundService> service) {
  Installed& i = installed();
  i.engineId = engine.id();
  // Null puts the scene's service back.
  i.service = service ? std::move(service) : std::make_shared<SceneSoundService>(engine);
}

void playSound(tc::Engine& engine, std::string_view operation) { soundService(engine).play(operation); }
