#include "scenes.h"

#include "engine_demo.h"

namespace tc {

std::string registerScenes(Engine& engine) {
  engine.registerScene(kEngineDemoScene, buildEngineDemo);
  return kEngineDemoScene;
}

void registerPrefabs(Engine& engine) { registerEngineDemoPrefabs(engine); }

void prepareScenes() { startDrawingDemoArt(); }

}  // namespace tc
