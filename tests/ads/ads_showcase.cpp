// Not a test: plays the free booster offer and the house ads in a real window and saves a
// picture at each moment worth looking at.
//
//   xvfb-run -a build/<dir>/tests/ads/tumblecrate-ads-showcase /tmp/ads-showcase [WxH]
#include <cstdio>
#include <filesystem>
#include <string>

#include "ads_setup.h"
#include "app.h"
#include "n_ad_ads_manager.h"
#include "n_freeboost.h"
#include "options.h"
#include "play_scene.h"
#include "scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {
// Walks one engine in a real window through a scripted tour: a level start with its offer, the
// video watched to its reward, then a forced interstitial. main prepares data, prefabs, scenes and
// ad networks before the window opens; after that everything goes through one Show, which runs
// time, presses buttons by name and takes frames. The waits matter, because press looks once for
// an active button and, on a miss, prints a line and lets the tour carry on.
struct Show : ShowcaseWindow {
  // Presses the first active button of that name through the pointer.
  bool press(const std::string& name) {
    for (tc::GameObject* g : e.uiDrawOrder())
      if (g->name == name && g->activeInHierarchy() && g->getComponent<tc::Button>()) {
        const tc::Vec2 at = e.worldToScreen(g->transform().position());
        e.input().press(at);
        frame();
        e.input().release(at);
        frame();
        return true;
      }
    std::printf("no button %s\n", name.c_str());
    return false;
  }
};
}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-ads-showcase",
                           "Pictures of the free booster offer and the house ads in a real window.",
                           "/tmp/ads-showcase");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  // Only the data folder is wiped, so saved progress cannot change the tour while older pictures
  // elsewhere in the directory stay until overwritten.
  std::filesystem::remove_all(dir / "data");
  std::filesystem::create_directories(dir / "data");
  tc::prepareScenes();
  tc::AppOptions o;
  o.dataDir = (dir / "data").string();
  o.seed = 11;
  tc::Engine engine(tc::makeEngineConfig(o));
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  ads::HouseAdOptions house;
  house.noFillChance = 0;
  ads::install(engine, ads::houseSetup(engine, house));
  auto sdl = openShowcaseWindow(engine, w, h);
  if (!sdl) return 1;
  Show s{{engine, *sdl, dir}};
  engine.loadSceneNow("Map");
  s.run(0.5f);

  ensureBoardManagers(engine);
  StageLoader::instance->Stage = 2;
  StageLoader::instance->LoadLevel(false);
  engine.loadSceneNow(kPlaySceneName);
  s.run(3.2f);
  s.frame("free-booster-offer");
  s.press("WatchButton");
  s.run(1.6f);
  s.frame("rewarded-video-countdown");
  // 1.6 s and 3.8 s make 5.4 s of running since the press, late enough for the end of the video
  // and its close button.
  s.run(3.8f);
  s.frame("rewarded-video-end");
  s.press("AdCloseButton");
  s.run(0.6f);
  s.frame("free-booster-reward");
  s.press("PlayButton");
  s.run(1.0f);

  // Forced, so the time since an earlier interstitial cannot hold this one back.
  NAdADSManager::Instance->ShowAds(true);
  s.run(0.5f);
  s.frame("house-interstitial-wait");
  s.run(2.0f);
  s.frame("house-interstitial");
  s.press("AdCloseButton");
  s.run(0.5f);
  s.frame("after-interstitial");
  return 0;
}
