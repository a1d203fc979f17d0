// Pictures of the notice a failed save (a full disk) puts over the screen, in a real window of
// the given size: on the map, and over a level started while the disk is still full.
//
//   xvfb-run -a build/<dir>/tests/driver/tumblecrate-save-notice-showcase /tmp/notice 450x800
#include <cerrno>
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
#include "tc/files.h"

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-save-notice-showcase",
                           "Pictures of the notice a failed save puts on the map and over a level.", "/tmp/notice");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::filesystem::create_directories(dir);
  ShowcaseGame game(dir / ("data-" + size), 7, w, h);
  if (!game.ok()) return 1;
  tc::Engine& engine = *game.engine;
  ShowcaseWindow s = game.window(dir);
  engine.loadSceneNow("Map");
  s.run(1.0f);
  engine.input().backPressed = true;  // the daily reward a new player is greeted with
  s.run(0.8f);

  tc::setAtomicWriteError(ENOSPC);
  engine.settings().setInt("music_on", engine.settings().getInt("music_on", 1));
  engine.settings().setInt("ShowcaseProbe", 1);
  engine.settings().save();
  s.run(0.5f);
  s.frame("notice-map-" + size);

  // A save that works again, then a new failure while a level plays: the notice comes back.
  tc::setAtomicWriteError(std::nullopt);
  engine.settings().setInt("ShowcaseProbe", 2);
  engine.settings().save();
  s.run(4.5f);
  StageLoader::instance->Stage = 1;
  StageLoader::instance->LoadLevel(false);
  engine.loadSceneNow(kPlaySceneName);
  s.run(2.5f);
  tc::setAtomicWriteError(ENOSPC);
  engine.settings().setInt("ShowcaseProbe", 3);
  engine.settings().save();
  s.run(0.5f);
  s.frame("notice-level-" + size);
  tc::setAtomicWriteError(std::nullopt);
  return 0;
}
