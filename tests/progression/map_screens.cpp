// Renders the level map and its popups in a 450 x 800 window and writes screenshots, for
// checking the map's look by eye:
//
//   map_screens OUTDIR
//
// writes map_new_player.png, map_progress.png, level_popup.png, booster_shop.png, coin_shop.png
// and lives_popup.png. Runs on SDL's dummy video driver when there is no display.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "configuration.h"
#include "core_data.h"
#include "core_kit/core_kit_prefabs.h"
#include "data_keys.h"
#include "date_time.h"
#include "life_state.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "popup.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "tc/cli.h"
#include "tc/engine.h"
#include "tc/sdl/sdl_backend.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
  const char* file;
  std::function<void(tc::Engine&)> prepare;  // player data before the map opens
  std::function<void(tc::Engine&)> act;      // taps once the map is up
};

R_UILevel* button(int level) {
  tc::GameObject* levels = MapScene::Instance->levels.get();
  return levels->transform().child(level)->getComponent<R_UILevel>();
}

bool render(const fs::path& out, const Shot& shot) {
  const fs::path data = fs::temp_directory_path() / ("tc-map-screens-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  bool ok = false;
  {
    tc::EngineConfig cfg;
    cfg.dataDir = data;
    cfg.resourceRoots = {TC_SOURCE_RESOURCES, TC_GENERATED_RESOURCES};
    tc::Engine engine(std::move(cfg));
    registerCoreKitPrefabs(engine);
    registerMapPrefabs(engine);
    engine.registerScene(kMapSceneName, buildMapScene);

    tc::SdlOptions o;
    o.windowW = 450;
    o.windowH = 800;
    o.softwareRenderer = true;
    o.audio = false;
    o.vsync = false;
    o.screenshot = out / shot.file;
    tc::SdlBackend backend(engine, o);
    std::string error;
    if (!backend.open(&error)) {
      std::fprintf(stderr, "map_screens: no window: %s\n", error.c_str());
      return false;
    }
    ensureProgressionManagers(engine);
    if (shot.prepare) shot.prepare(engine);
    engine.loadSceneNow(kMapSceneName);
    for (int i = 0; i < 30; ++i) backend.frame(1.0f / 60);
    if (shot.act) shot.act(engine);
    for (int i = 0; i < 90; ++i) backend.frame(1.0f / 60);
    backend.frame(1.0f / 60, true);
    ok = backend.screenshotWritten();
    if (!ok) std::fprintf(stderr, "map_screens: %s\n", backend.screenshotError().c_str());
  }
  fs::remove_all(data);
  return ok;
}

void someProgress(tc::Engine&) {
  CoreData& d = *CoreData::instance;
  d.SavePlayerCoin(340);
  d.SaveLevelStatistics(1, 5200, 3);
  d.SaveLevelStatistics(2, 4100, 2);
  d.SaveLevelStatistics(3, 3000, 1);
  d.SaveLevelStatistics(4, 2500, 2);
  d.SaveOpendedLevel(5);
  d.SaveBeginFiveMoves(2);
  // Two lives spent a few minutes ago: the bar counts down to the next one.
  tc::Engine& e = tc::Engine::current();
  e.settings().setInt(DataKeys::stringLife, 3);
  e.settings().setFloat(DataKeys::stringTimer, 600);
  e.settings().setString(DataKeys::exit_date_time,
                         progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock())));
}

}  // namespace

int main(int argc, char** argv) {
  std::string outArg;
  tc::cli::Parser cli("map_screens", "Renders the level map and its popups in a window and writes screenshots.");
  cli.operand("OUTDIR", "folder for the screenshots", tc::cli::text(outArg, "a folder"));
  if (auto exit = cli.run(argc, argv)) return *exit;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  const fs::path out = outArg;
  fs::create_directories(out);
  const Shot shots[] = {
      {"map_new_player.png", nullptr, nullptr},
      {"map_progress.png", someProgress, nullptr},
      {"level_popup.png", someProgress, [](tc::Engine&) { button(4)->LevelClick(); }},
      {"booster_shop.png", someProgress,
       [](tc::Engine& e) {
         button(5)->LevelClick();
         for (int i = 0; i < 40; ++i) e.frame(1.0f / 60);
         findOpenPopup(e, R_UI_Level::instanceName)->gameObject()->getComponent<R_UI_Level>()->avaialbe1 = true;
         // Slot 1 is owned (2), so buy the one not owned: the rainbow slot is locked at level 5,
         // so the five-moves shop is shown by emptying it first.
         CoreData::instance->SaveBeginFiveMoves(0);
         findOpenPopup(e, R_UI_Level::instanceName)->gameObject()->getComponent<R_UI_Level>()->BeginBoosterClick(1);
       }},
      {"coin_shop.png", someProgress, [](tc::Engine&) { MapScene::Instance->CoinButtonClick(); }},
      {"lives_popup.png", someProgress, [](tc::Engine&) { MapScene::Instance->LifeButtonClick(); }},
  };
  int failed = 0;
  for (const Shot& s : shots)
    if (!render(out, s)) ++failed;
  return failed ? 1 : 0;
}
