// Renders the daily reward popup and the lucky spin on the map in a window and writes
// screenshots, for checking their look by eye:
//
//   daily_screens OUTDIR
//
// At 450 x 800 and 720 x 1280: daily_today, daily_claimed (a stamped day and the coin shower),
// wheel_ready, wheel_spinning (mid-spin) and wheel_prize, each followed by the window size.
// Runs on SDL's dummy video driver when there is no display.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core_data.h"
#include "core_kit/core_kit_prefabs.h"
#include "date_time.h"
#include "fortune_wheel_manager.h"
#include "map_scene_builder.h"
#include "n_daily_login.h"
#include "popup.h"
#include "settings_codec.h"
#include "settings_keys.h"
#include "tc/cli.h"
#include "tc/engine.h"
#include "tc/sdl/sdl_backend.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
  const char* name;
  std::function<void(tc::Engine&)> prepare;  // player data before the map opens
  std::function<float(tc::Engine&)> act;     // once the map has settled; returns seconds to wait
};

FortuneWheelManager* wheel(tc::Engine& e) {
  Popup* p = findOpenPopup(e, FortuneWheelManager::instanceName);
  return p ? p->gameObject()->getComponent<FortuneWheelManager>() : nullptr;
}

void openWheel(tc::Engine& e) {
  if (NDailyLogin::Instance) NDailyLogin::Instance->HidePopup();
  e.find("Canvas/WheelButton")->getComponent<tc::Button>()->click();
}

// Opens the wheel, spins it and asks for `seconds` more before the picture.
float spin(tc::Engine& e, float seconds) {
  openWheel(e);
  for (int i = 0; i < 40; ++i) e.frame(1.0f / 60);
  wheel(e)->TurnWheelButtonClick();
  return seconds;
}

bool render(const fs::path& out, const Shot& shot, int w, int h) {
  const fs::path data = fs::temp_directory_path() / ("tc-daily-screens-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  const std::string file = std::string(shot.name) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
  bool ok = false;
  {
    tc::EngineConfig cfg;
    cfg.dataDir = data;
    cfg.resourceRoots = {TC_SOURCE_RESOURCES, TC_GENERATED_RESOURCES};
    tc::Engine engine(std::move(cfg));
    engine.clock().pin(1'797'000'000'000);
    registerCoreKitPrefabs(engine);
    registerMapPrefabs(engine);
    engine.registerScene(kMapSceneName, buildMapScene);

    tc::SdlOptions o;
    o.windowW = w;
    o.windowH = h;
    o.softwareRenderer = true;
    o.audio = false;
    o.vsync = false;
    o.screenshot = out / file;
    tc::SdlBackend backend(engine, o);
    std::string error;
    if (!backend.open(&error)) {
      std::fprintf(stderr, "daily_screens: no window: %s\n", error.c_str());
      return false;
    }
    ensureProgressionManagers(engine);
    CoreData::instance->SavePlayerCoin(180);
    CoreData::instance->SaveOpendedLevel(4);
    if (shot.prepare) shot.prepare(engine);
    engine.loadSceneNow(kMapSceneName);
    for (int i = 0; i < 90; ++i) backend.frame(1.0f / 60);  // the daily popup opens by itself
    const float wait = shot.act ? shot.act(engine) : 0.5f;
    for (float t = 0; t < wait; t += 1.0f / 60) backend.frame(1.0f / 60);
    backend.frame(1.0f / 60, true);
    ok = backend.screenshotWritten();
    if (!ok) std::fprintf(stderr, "daily_screens: %s\n", backend.screenshotError().c_str());
  }
  fs::remove_all(data);
  return ok;
}

// Two days claimed yesterday: day 3 is today.
void onDayThree(tc::Engine& e) { e.settings().setInt(SettingsKeys::dayLogin, 3); }
void claimedYesterday(tc::Engine& e) {
  onDayThree(e);
  const int64_t now = progression::nowLocalTicks(e.clock());
  progression::setPackedTime(e.settings(), SettingsKeys::claimTimeOut,
                             {now + progression::kTicksPerDay, progression::TimeKind::Local});
}

}  // namespace

int main(int argc, char** argv) {
  std::string outArg;
  tc::cli::Parser cli("daily_screens",
                      "Renders the daily reward popup and the lucky spin in a window and writes screenshots.");
  cli.operand("OUTDIR", "folder for the screenshots", tc::cli::text(outArg, "a folder"));
  if (auto exit = cli.run(argc, argv)) return *exit;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  const fs::path out = outArg;
  fs::create_directories(out);
  const Shot shots[] = {
      {"daily_today", claimedYesterday, nullptr},
      {"daily_claimed", claimedYesterday,
       [](tc::Engine&) {
         NDailyLogin::Instance->Claim();
         return 0.45f;  // the stamp has landed, coins are in the air
       }},
      {"wheel_ready", nullptr,
       [](tc::Engine& e) {
         openWheel(e);
         return 0.8f;
       }},
      {"wheel_spinning", nullptr, [](tc::Engine& e) { return spin(e, 1.6f); }},
      {"wheel_prize", nullptr, [](tc::Engine& e) { return spin(e, 4.3f); }},
  };
  int failed = 0;
  for (const Shot& s : shots)
    for (auto [w, h] : {std::pair{450, 800}, std::pair{720, 1280}})
      if (!render(out, s, w, h)) ++failed;
  return failed ? 1 : 0;
}
