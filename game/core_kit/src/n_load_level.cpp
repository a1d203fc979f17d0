/*
 * Loads a scene, opens a URL or restarts the active scene after a delay in which the load sound
 * can play. The three public requests go through begin, which resets the time scale, plays the
 * sound and starts the coroutine that acts once the delay is over.
 */
#include "core_kit/n_load_level.h"

#include "tc/components.h"
#include "tc/engine.h"

void NLoadLevel::start() {
  gameController = engine().findWithTag("GameController");
  // A source set beforehand is kept; the tag lookup only fills an empty one.
  if (!soundSource)
    if (tc::GameObject* s = engine().findWithTag(soundSourceTag)) soundSource = s;
}

void NLoadLevel::LoadLevel() { begin(After::Load); }
void NLoadLevel::LoadURL() { begin(After::Url); }
void NLoadLevel::RestartLevel() { begin(After::Restart); }

void NLoadLevel::StartGame() {
  if (tc::GameObject* gc = gameController.get()) gc->sendMessage("StartGame");
}

void NLoadLevel::begin(After what) {
  // Ends a pause or slow motion before the delay begins.
  engine().time().timeScale = 1;
  if (tc::GameObject* s = soundSource.get(); s && soundLoad)
    if (auto* src = s->getComponent<tc::AudioSource>()) src->playOneShot(soundLoad);
  startCoroutine(later(what));
}

tc::Task NLoadLevel::later(After what) {
  co_await tc::wait::seconds(loadDelay);
  tc::Engine& e = engine();
  switch (what) {
    case After::Load:
      e.loadScene(levelName);
      break;
    case After::Url:
      e.openURL(urlName);
      break;
    case After::Restart:
      e.loadScene(e.activeSceneIndex());
      break;
  }
}
