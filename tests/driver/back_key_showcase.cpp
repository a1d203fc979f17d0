// Pictures of what the back key brings up, in a real window of the given size: the question
// on the bare map and the pause popup in a level.
//
//   xvfb-run -a build/<dir>/tests/driver/tumblecrate-back-key-showcase /tmp/back 450x800
#include <cstdio>
#include <filesystem>
#include <string>

#include "app.h"
#include "options.h"
#include "play_scene.h"
#include "scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-back-key-showcase",
                           "Pictures of what the back key brings up: the question on the map, the pause in a level.",
                           "/tmp/back");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::filesystem::create_directories(dir);
  ShowcaseGame game(dir / ("data-" + size), 7, w, h);
  if (!game.ok()) return 1;
  tc::Engine& engine = *game.engine;
  ShowcaseWindow s = game.window(dir);
  auto back = [&] {
    engine.input().backPressed = true;
    s.run(0.8f);
  };
  engine.loadSceneNow("Map");
  s.run(1.0f);
  back();  // the daily reward a new player is greeted with
  back();
  s.frame("back-quit-" + size);

  StageLoader::instance->Stage = 1;
  StageLoader::instance->LoadLevel(false);
  engine.loadSceneNow(kPlaySceneName);
  s.run(3.0f);
  back();
  s.frame("back-pause-" + size);
  return 0;
}
