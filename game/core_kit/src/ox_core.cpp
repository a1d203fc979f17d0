/*
 * Holds the game's scene transitioner and passes fade requests to it, by scene index or by name.
 * OxAppStart hands it over after initializing the core; while there is none, a request logs a
 * warning and changes nothing.
 */
#include "core_kit/ox_core.h"

#include "core_kit/ox_transitioner.h"
#include "tc/engine.h"
#include "tc/log.h"

void OxCore::OnInitialize() {
  tc::Engine& e = tc::Engine::current();
  e.targetFrameRate = 60;
  e.screenNeverSleeps = true;
}

void OxCore::Transitioner(OxTransitioner* transitioner) {
  _Transitioner = transitioner;
  if (!transitioner) return;
  transitioner->gameObject()->name = "Transitioner";
  // It must outlive the old scene, since it covers the screen while the next one loads.
  transitioner->engine().dontDestroyOnLoad(transitioner->gameObject());
}

void OxCore::FadeToScene(int sceneId) {
  if (OxTransitioner* t = _Transitioner.get()) {
    t->FadeToScene(sceneId);
  } else {
    tc::logWarning("No scene transitioner to fade with");
  }
}

void OxCore::FadeToScene(const std::string& sceneId) {
  if (OxTransitioner* t = _Transitioner.get()) {
    t->FadeToScene(sceneId);
  } else {
    tc::logWarning("No scene transitioner to fade with");
  }
}
