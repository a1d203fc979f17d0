#include "scenes.h"

#include "board_prefabs.h"
#include "core_kit/core_kit_demo.h"
#include "core_kit/core_kit_prefabs.h"
#include "engine_demo.h"
#include "play_scene.h"

namespace tc {

std::string registerScenes(Engine& engine) {
  engine.registerScene(kEngineDemoScene, buildEngineDemo);
  engine.registerScene(kPlaySceneName, buildPlayScene);
  registerCoreKitDemo(engine);  // "Kit Demo A" and "Kit Demo B": the colour fade between scenes
  return kEngineDemoScene;
}

void registerPrefabs(Engine& engine) {
  registerCoreKitPrefabs(engine);
  registerEngineDemoPrefabs(engine);
  registerBoardPrefabs(engine);
}

void prepareScenes() { startDrawingDemoArt(); }

}  // namespace tc
