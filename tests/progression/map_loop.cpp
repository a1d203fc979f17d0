// Plays the loop between the map and a level in a 450 x 800 window from a new player's data and
// writes a screenshot at each step, for checking the whole path by eye:
//
//   map_loop OUTDIR
//
// 1 the map on level 1, 2 its start popup, 3 the level after the fade (one life spent),
// 4 back on the map after a won level 1: its stars, level 2 current and its popup opened by
// itself. The level is won by storing its result the way the win does, not by playing it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "auto_player.h"
#include "board_prefabs.h"
#include "configuration.h"
#include "core_data.h"
#include "core_kit/core_kit_prefabs.h"
#include "core_kit/transition.h"
#include "item_grid.h"
#include "level_result.h"
#include "level_screen_prefabs.h"
#include "level_screens.h"
#include "life_state.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "play_scene.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "r_ui_win_popup.h"
#include "tc/cli.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/sdl/sdl_backend.h"

namespace fs = std::filesystem;

namespace {}  // namespace

int main(int argc, char** argv) {
  std::string outArg;
  tc::cli::Parser cli("map_loop",
                      "Plays the loop between the map and a level in a window and writes a screenshot at each step.");
  cli.operand("OUTDIR", "folder for the screenshots", tc::cli::text(outArg, "a folder"));
  if (auto exit = cli.run(argc, argv)) return *exit;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  const fs::path out = outArg;
  fs::create_directories(out);
  const fs::path data = fs::temp_directory_path() / ("tc-map-loop-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);

  int failures = 0;
  {
    tc::EngineConfig cfg;
    cfg.dataDir = data;
    cfg.resourceRoots = {TC_SOURCE_RESOURCES, TC_GENERATED_RESOURCES};
    tc::Engine engine(std::move(cfg));
    registerCoreKitPrefabs(engine);
    registerBoardPrefabs(engine);
    registerLevelScreenPrefabs(engine);
    registerMapPrefabs(engine);
    engine.registerScene(kMapSceneName, buildMapScene);
    engine.registerScene(kPlaySceneName, buildPlayScene);  // the board with its screens

    tc::SdlOptions o;
    o.softwareRenderer = true;
    o.audio = false;
    o.vsync = false;
    o.screenshot = out / "_shot.png";  // each capture is renamed after its step
    tc::SdlBackend backend(engine, o);
    std::string error;
    if (!backend.open(&error)) {
      std::fprintf(stderr, "map_loop: no window: %s\n", error.c_str());
      return 1;
    }
    auto frames = [&](float seconds) {
      for (float t = 0; t < seconds; t += 1.0f / 60) backend.frame(1.0f / 60);
    };
    int step = 0;
    auto capture = [&](const std::string& name) {
      backend.frame(1.0f / 60, true);
      std::error_code ec;
      fs::rename(out / "_shot.png", out / (std::to_string(++step) + "_" + name + ".png"), ec);
      if (ec) {
        std::fprintf(stderr, "map_loop: no screenshot for %s\n", name.c_str());
        ++failures;
      }
    };
    auto button = [](int level) {
      return MapScene::Instance->levels->transform().child(level)->getComponent<R_UILevel>();
    };

    engine.loadSceneNow(kMapSceneName);
    frames(1);
    std::printf("map: level 1 current %d, lives %d\n", button(1)->status == MAP_LEVEL_STATUS::CURRENT,
                LifeState::Find(engine)->life);
    capture("map");

    button(1)->LevelClick();
    frames(0.8f);
    capture("start_popup");

    findOpenPopup(engine, R_UI_Level::instanceName)->gameObject()->getComponent<R_UI_Level>()->PlayButtonClick();
    frames(0.5f);
    capture("fade");
    frames(2.5f);
    std::printf("scene %s, lives %d\n", engine.activeSceneName().c_str(), LifeState::Find(engine)->life);
    capture("level");

    // The level is played for real by the game's own bot, through the pointer, to its win popup.
    tc::startAutoPlayer(engine, tc::AutoPlayer::Style::Best);
    Popup* win = nullptr;
    for (float t = 0; t < 120 && !(win = findOpenPopup(engine, "WinPopup(Clone)")); t += 0.5f) frames(0.5f);
    if (!win) {
      std::fprintf(stderr, "map_loop: level 1 was not won within two minutes of play\n");
      return 1;
    }
    frames(4.5f);  // the star show
    if (tc::GameObject* board = engine.find("Board"))
      if (auto* grid = board->getComponent<itemGrid>())
        std::printf("won level 1 with score %d and %d moves left on the board\n", grid->score, grid->moveLeft);
    capture("win_popup");
    win->gameObject()->getComponent<R_UIWinPopup>()->NextButtonClick();
    frames(2.5f);
    const int stars = CoreData::instance->GetLevelStar(1);
    std::printf("won level 1 with %d stars; scene %s; level 2 current %d; opened %d\n", stars,
                engine.activeSceneName().c_str(), button(2)->status == MAP_LEVEL_STATUS::CURRENT,
                CoreData::instance->GetOpendedLevel());
    capture("map_after_win");
  }
  fs::remove_all(data);
  return failures ? 1 : 0;
}
