/*
 * Sets up the effect manager, the music and the optional recording, then adds a music object
 * whenever the map or play scene loads. startAudio() has to run before the first scene loads, or
 * that scene gets no music; stopAudio() ends the recording.
 */
#include "audio_setup.h"

#include <memory>

#include "item_grid.h"
#include "map_scene_builder.h"
#include "ox_canary.h"
#include "play_scene.h"
#include "scene_music.h"
#include "sfx_manager.h"
#include "sound_switches.h"
#include "tc/log.h"

namespace tc {
namespace {

// Null unless --audio-out opened its file; the mixer's recorder shares ownership of it.
std::shared_ptr<WavWriter> gWav;

// A level turns tense in its last five moves while targets are still open.
bool levelIsTense(Engine& e) {
  GameObject* board = e.find("Board");
  itemGrid* grid = board ? board->getComponent<itemGrid>() : nullptr;
  // With 5 moves left and a target open this is true; with 6, or with 0, it is false.
  return grid && grid->moveLeft > 0 && grid->moveLeft <= 5 && grid->AnyTargetLeft();
}

}  // namespace

void startAudio(Engine& engine, const AppOptions& o) {
  engine.createObject("InitialSoundSettings")->addComponent<InitialSoundSettings>();
  if (!SFXManager::instance) {
    if (GameObject* sfx = engine.instantiate(SFXManager::kPrefab)) sfx->name = "SFXManager";
  }
  OxCanary::Singleton();
  if (o.audioOut) {
    auto wav = std::make_shared<WavWriter>();
    if (!wav->open(*o.audioOut)) {
      logError("Can not write the sound to " + o.audioOut->string());
    } else {
      gWav = wav;
      engine.mixer().setRecorder([wav](const float* frames, int count) { wav->write(frames, count); });
      logLine("Sound written to " + o.audioOut->string());
    }
  }
  engine.addSceneLoadedListener([&engine](const std::string& name, int) {
    if (name == kMapSceneName) {
      engine.createObject("Scene Music")->addComponent<MapMusic>();
    } else if (name == kPlaySceneName) {
      auto* m = engine.createObject("Scene Music")->addComponent<LevelMusic>();
      m->isTense = [&engine] { return levelIsTense(engine); };
    }
  });
}

void stopAudio(Engine& engine) {
  // Detached before the file closes, so the mixer no longer writes to it.
  engine.mixer().setRecorder(nullptr);
  if (gWav) gWav->close();
  gWav.reset();
}

}  // namespace tc
