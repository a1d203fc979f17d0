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
#include "tc/cli.h"
#include "tc/engine.h"

int main(int argc, char** argv) {
  std::string dirArg = "/tmp/back";
  int w = 450, h = 800;
  tc::cli::Parser cli("tumblecrate-back-key-showcase",
                      "Pictures of what the back key brings up: the question on the map, the pause in a level.");
  cli.operand("OUTDIR", "folder for the pictures (default /tmp/back)", tc::cli::text(dirArg, "a folder"),
              tc::cli::Count::Optional);
  cli.operand("WxH", "window size in points (default 450x800)", tc::cli::windowSize(w, h), tc::cli::Count::Optional);
  if (auto exit = cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = dirArg;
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
