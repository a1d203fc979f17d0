#include "scenes.h"

#include "board_prefabs.h"
#include "engine_demo.h"
#include "play_scene.h"

namespace tc {

std::string registerScenes(Engine& engine) {
  engine.registerScene(kEngineDemoScene, buildEngineDemo);
  engine.registerScene(kPlaySceneName, buildPlayScene);
  return kEngineDemoScene;
}

void registerPrefabs(Engine& engine) {
  registerEngineDemoPrefabs(engine);
  registerBoardPrefabs(engine);
}

void prepareScenes() { startDrawingDemoArt(); }

}  // namespace tc
