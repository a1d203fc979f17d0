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
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/sdl/screenshot.h"
#include "tc/sdl/sdl_backend.h"
#include "tc/ui.h"

namespace {
constexpr float kFrame = 1.0f / 60;

struct Show {
  tc::Engine& e;
  tc::SdlBackend& sdl;
  std::filesystem::path dir;

  void frame(const std::string& shot = {}) {
    sdl.pumpEvents();
    e.beginFrame(kFrame);
    tc::DrawList list;
    e.buildDrawList(list);
    sdl.painter().paint(list, sdl.view());
    e.endFrame();
    if (!shot.empty()) {
      std::string why;
      const auto file = dir / (shot + ".png");
      std::printf("%s %s\n", file.c_str(), tc::saveScreenshot(sdl.renderer(), file, &why) ? "" : why.c_str());
    }
    SDL_RenderPresent(sdl.renderer());
    sdl.painter().endFrame();
    e.input().endFrame();
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) frame();
  }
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
  const std::filesystem::path dir = argc > 1 ? argv[1] : "/tmp/ads-showcase";
  int w = 450, h = 800;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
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
  tc::SdlOptions so;
  so.softwareRenderer = true;
  so.audio = false;
  so.vsync = false;
  so.windowW = w;
  so.windowH = h;
  tc::SdlBackend sdl(engine, so);
  std::string why;
  if (!sdl.open(&why)) {
    std::printf("no window: %s\n", why.c_str());
    return 1;
  }
  Show s{engine, sdl, dir};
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
  s.run(3.8f);
  s.frame("rewarded-video-end");
  s.press("AdCloseButton");
  s.run(0.6f);
  s.frame("free-booster-reward");
  s.press("PlayButton");
  s.run(1.0f);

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
