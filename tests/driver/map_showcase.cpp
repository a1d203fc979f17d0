// Pictures of the level map and its popups in a real window of the given size: the top bar with
// 10,000 coins, a map scrolled up the strip, a level in play, the lives popup full and empty, the
// coin shop and the map of a player who has won every level.
//
//   xvfb-run -a build/<dir>/tests/driver/tumblecrate-map-showcase OUTDIR 1280x720
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app.h"
#include "core_data.h"
#include "data_keys.h"
#include "date_time.h"
#include "life_state.h"
#include "map_scene.h"
#include "menu.h"
#include "n_ad_ads_manager.h"
#include "options.h"
#include "play_scene.h"
#include "scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"

namespace {

#ifdef TC_MAP_SHOWCASE_BARS
constexpr bool kFillSides = false;  // the look before the sides were filled
#else
constexpr bool kFillSides = true;
#endif

struct Shot {
  const char* name;
  std::function<void(tc::Engine&)> prepare;  // the player's data before the map opens
  std::function<void(tc::Engine&)> act;      // once the map is up
  float seconds = 1.4f;                      // from then to the picture
};

void allWon(tc::Engine& e) {
  CoreData& d = *CoreData::instance;
  for (int level = 1; level <= 100; ++level) d.SaveLevelStatistics(level, 5000, level % 4 == 0 ? 2 : 3);
  d.SaveOpendedLevel(100);
  (void)e;
}

void livesAt(tc::Engine& e, int life) {
  auto& s = e.settings();
  s.setInt(DataKeys::stringLife, life);
  s.setFloat(DataKeys::stringTimer, 754);
  s.setString(DataKeys::exit_date_time, progression::formatGeneralDateTime(progression::nowLocalTicks(e.clock())));
  s.save();
  if (LifeState* l = LifeState::Find(e)) {
    l->life = life;
    l->timer = 0;
  }
}

bool shoot(const std::filesystem::path& dir, int w, int h, const Shot& shot) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  tc::AppOptions o;
  const std::filesystem::path data = dir / ("data-" + size);
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  o.dataDir = data.string();
  o.seed = 7;
  o.clockUnixMs = 1'797'019'200'000;
  tc::Engine engine(tc::makeEngineConfig(o));
  tc::prepareStart(engine, o);
  openOnMapThisRun(engine);  // the map, not the menu a new run opens on
  auto sdl = openShowcaseWindow(engine, w, h);
  if (!sdl) return false;
  sdl->painter().fillSides = kFillSides;  // as the game's window does
  ShowcaseWindow s{engine, *sdl, dir};
  engine.loadSceneNow("Map");
  s.run(0.2f);
  if (shot.prepare) {
    shot.prepare(engine);
    engine.loadSceneNow("Map");
  }
  s.run(1.0f);
  engine.input().backPressed = true;  // the daily reward a new player is greeted with
  s.run(0.8f);
  if (shot.act) shot.act(engine);
  s.run(shot.seconds);
  // The whole window, sides and all, not only the game view.
  s.frame();
  sdl->pumpEvents();
  engine.beginFrame(ShowcaseWindow::kFrame);
  tc::DrawList list;
  engine.buildDrawList(list);
  sdl->painter().paint(list, sdl->view());
  engine.endFrame();
  SDL_RenderSetViewport(sdl->renderer(), nullptr);
  const auto file = dir / (std::string(shot.name) + "-" + size + ".png");
  std::string why;
  if (tc::saveScreenshot(sdl->renderer(), file, &why))
    std::printf("%s\n", file.c_str());
  else
    std::printf("could not write %s: %s\n", file.c_str(), why.c_str());
  SDL_RenderPresent(sdl->renderer());
  sdl->painter().endFrame();
  engine.input().endFrame();
  std::filesystem::remove_all(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-map-showcase",
                           "Pictures of the level map and its popups in a real window of the given size.", "/tmp/map");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  std::filesystem::create_directories(dir);
  tc::prepareScenes();
  auto message = [](const char* m) {
    return [m](tc::Engine& e) {
      if (auto* map = e.find("MapScene")) map->sendMessage(m);
    };
  };
  const Shot shots[] = {
      {"map-top-bar", [](tc::Engine&) { CoreData::instance->SavePlayerCoin(10000); }, nullptr},
      {"map-scrolled",
       [](tc::Engine&) {
         for (int level = 1; level < 16; ++level) CoreData::instance->SaveLevelStatistics(level, 3000, 2);
         CoreData::instance->SaveOpendedLevel(16);
       },
       nullptr},
      {"map-join",
       [](tc::Engine&) {
         for (int level = 1; level < 11; ++level) CoreData::instance->SaveLevelStatistics(level, 3000, 3);
         CoreData::instance->SaveOpendedLevel(11);
       },
       nullptr},
      {"lives-full", nullptr, message("LifeButtonClick")},
      {"lives-empty", [](tc::Engine& e) { livesAt(e, 0); }, message("LifeButtonClick")},
      {"coin-shop", [](tc::Engine&) { CoreData::instance->SavePlayerCoin(35); }, message("CoinButtonClick")},
      {"last-level", allWon, nullptr},
      {"level", nullptr,
       [](tc::Engine& e) {
         if (NAdADSManager* ads = NAdADSManager::of(e)) ads->offerAtLevelStart = false;  // the board, not the offer
         StageLoader::instance->Stage = 1;
         StageLoader::instance->LoadLevel(false);
         e.loadSceneNow(kPlaySceneName);
       },
       4.5f},
  };
  for (const Shot& shot : shots)
    if (!shoot(dir, w, h, shot)) return 1;
  return 0;
}
