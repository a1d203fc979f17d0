/*
 * Runs a scene change as a chain of System-space timers. FadeToScene stores the target and starts
 * Run, which moves fadeProgress until OnFadedOut clears the pool and old timers and loads the
 * scene. The scene-loaded listener then schedules CheckForLoad, which fades in at once or has
 * RunLoad poll the loaders until they finish. Each timer callback removes itself when its step is
 * over, so an override that drops a step leaves the cover up.
 */
#include "core_kit/ox_transitioner.h"

#include <cmath>

#include "core_kit/ox_loader.h"
#include "core_kit/ox_pool.h"
#include "core_kit/ox_time.h"
#include "tc/engine.h"
#include "tc/log.h"

void OxTransitioner::awake() {
  // Every finished scene load, whoever started it, ends with a check for loaders and a fade-in.
  listener_ = engine().addSceneLoadedListener([ref = tc::Ref<OxTransitioner>(this)](const std::string&, int) {
    if (OxTransitioner* t = ref.get()) t->OnSceneSwitched();
  });
  // Clear until the first fade or the first covered load.
  show(false);
}

void OxTransitioner::onDestroy() {
  engine().removeSceneLoadedListener(listener_);
  if (OxTime::instanceIfAny()) {
    OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::Run));
    OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::CheckForLoad));
    OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::RunLoad));
  }
}

void OxTransitioner::show(bool on) { gameObject()->setActive(on); }

void OxTransitioner::FadeToScene(int sceneId) {
  // The target is read only when the fade-out ends, so a later order during the same fade replaces
  // this one.
  targetSceneId = sceneId;
  FadeOut();
}

void OxTransitioner::FadeToScene(const std::string& sceneName) {
  tc::logDebug("Fade Order " + sceneName);
  targetSceneId = -1;
  targetSceneName = sceneName;
  FadeOut();
}

void OxTransitioner::SetToIn() {
  fadeProgress = 0;
  Render();
  show(false);
  fadeState = FadeType::In;
}

// Covers at once without going through OnFadedOut, so no scene switch follows.
void OxTransitioner::SetToOut() {
  fadeProgress = 1;
  Render();
  show(true);
  fadeState = FadeType::Out;
}

// Does not show the cover itself, but counts on FadeOut or SetToOut having done so. With
// fadeProgress already 0, Run finishes on its first call.
void OxTransitioner::FadeIn() {
  fadeType = FadeType::In;
  fadeState = FadeType::Transition;
  OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, this, &OxTransitioner::Run), gameObject(), 0, 0);
}

void OxTransitioner::FadeOut() {
  fadeType = FadeType::Out;
  fadeState = FadeType::Transition;
  OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, this, &OxTransitioner::Run), gameObject(), 0, 0);
  show(true);
}

void OxTransitioner::Run() {
  const float target = fadeType == FadeType::In ? 0.f : 1.f;
  if (std::fabs(fadeProgress - target) >= 0.01f) {
    // By frames, not seconds: from 0 it is within 0.01 of 1 after 29 frames.
    fadeProgress += (target - fadeProgress) * convergeFactor;
    Render();
    return;
  }
  // The steps shrink and would only creep toward the target (0.15, 0.2775, ...), so the 30th call
  // from 0 lands here and snaps.
  fadeProgress = target;
  if (fadeType == FadeType::In) {
    OnFadedIn();
  } else {
    OnFadedOut();
  }
  OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::Run));
  Render();
}

void OxTransitioner::OnFadedIn() {
  show(false);
  fadeState = FadeType::In;
}

void OxTransitioner::OnFadedOut() {
  OxPool::Singleton().Clear();
  OxTime::RemoveGameAndUITimers();
  ExecuteSceneSwitch();
  fadeState = FadeType::Out;
}

void OxTransitioner::ExecuteSceneSwitch() {
  // Emptied before the load, so the old scene's loaders do not count toward the new scene's
  // progress.
  loaderList.emplace();
  tc::logLine("Scene Switch: " + targetSceneName);
  if (targetSceneId == -1) {
    engine().loadScene(targetSceneName);
  } else {
    engine().loadScene(targetSceneId);
  }
  targetSceneId = -1;
  targetSceneName.clear();
}

void OxTransitioner::OnSceneSwitched() {
  // Checked from a timer rather than here, so loaders added before it fires still count.
  OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, this, &OxTransitioner::CheckForLoad), gameObject(), 0, 0);
}

void OxTransitioner::CheckForLoad() {
  OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::CheckForLoad));
  if (LoadProgress() == 1) {
    FadeIn();
  } else {
    LoaderIn();
  }
}

// An override may play an entrance first, but must reach OnLoaderIn or RunLoad is never scheduled.
void OxTransitioner::LoaderIn() { OnLoaderIn(); }

void OxTransitioner::OnLoaderIn() {
  OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, this, &OxTransitioner::RunLoad), gameObject(), 0, 0);
}

void OxTransitioner::RunLoad() {
  if (LoadProgress() == 1) {
    OxTime::Remove(Ox::VoidDelegate::bind(this, &OxTransitioner::RunLoad));
    LoaderOut();
  }
  OnLoadUpdate();
}

void OxTransitioner::LoaderOut() { OnLoaderOut(); }
void OxTransitioner::OnLoaderOut() { FadeIn(); }

void OxTransitioner::AddLoader(std::shared_ptr<OxLoader> loader) {
  if (!loaderList) loaderList.emplace();
  loaderList->push_back(std::move(loader));
}

float OxTransitioner::LoadProgress() const {
  if (!loaderList || loaderList->empty()) return 1;
  // Exactly 1 once every loader has finished, whatever rounding the mean would give.
  bool allDone = true;
  float sum = 0;
  for (auto& l : *loaderList) {
    sum += l->Progress();
    if (!l->finished()) allDone = false;
  }
  if (allDone) return 1;
  float mean = sum / static_cast<float>(loaderList->size());
  // Callers compare with exactly 1, so two loaders both reporting 1 with one unfinished must give
  // 0.999.
  return mean >= 1 ? 0.999f : mean;
}
