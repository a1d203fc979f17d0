#include "scenes.h"

#include "audio_content.h"
#include "board_prefabs.h"
#include "core_kit/core_kit_demo.h"
#include "core_kit/core_kit_prefabs.h"
#include "engine_demo.h"
#include "leaderboard_screens.h"
#include "level_screen_prefabs.h"
#include "map_scene_builder.h"
#include "play_scene.h"
#include "shell_scenes.h"

namespace tc {

std::string registerScenes(Engine& engine) {
  engine.registerScene(kMapSceneName, [](Engine& e) {  // build index 0: the menu, then the map
    buildShellMapScene(e);
    leaderboard::addToMap(e);
  });
  engine.registerScene(kPlaySceneName, [](Engine& e) {  // the board, its screens and tutorial
    buildShellPlayScene(e);
    leaderboard::addToPlay(e);
  });
  engine.registerScene(kEngineDemoScene, buildEngineDemo);
  registerCoreKitDemo(engine);  // "Kit Demo A" and "Kit Demo B": the colour fade between scenes
  return kMapSceneName;
}

void registerPrefabs(Engine& engine) {
  registerCoreKitPrefabs(engine);
  registerEngineDemoPrefabs(engine);
  registerBoardPrefabs(engine);
  registerLevelScreenPrefabs(engine);
  registerMapPrefabs(engine);
  registerAudioPrefabs(engine);
  leaderboard::registerPrefabs(engine);
  registerShellPrefabs(engine);
}

void prepareScenes(const std::string& firstScene) {
  // Only the engine demo shows the code-drawn art; drawing it at every start cost a worker
  // about 60 M instructions, and a short run waited for it on its way out.
  if (firstScene == kEngineDemoScene) startDrawingDemoArt();
  prepareMapScene();
}

}  // namespace tc
