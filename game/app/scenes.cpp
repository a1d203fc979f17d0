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

namespace tc {

std::string registerScenes(Engine& engine) {
  engine.registerScene(kMapSceneName, [](Engine& e) {  // build index 0: the game opens on the map
    buildMapScene(e);
    leaderboard::addToMap(e);
  });
  engine.registerScene(kPlaySceneName, [](Engine& e) {  // the board with its level screens
    buildPlayScene(e);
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
}

void prepareScenes() {
  startDrawingDemoArt();
  prepareMapScene();
}

}  // namespace tc
