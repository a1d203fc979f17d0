// Not a test: opens level 1 in a window, opens the settings popup and saves pictures of its
// music and sound switches, on and then off, for looking at.
//
//   xvfb-run -a build/<dir>/tests/audio/tumblecrate-settings-showcase /tmp/settings
#include <cstdio>
#include <filesystem>

#include "app.h"
#include "audio_setup.h"
#include "options.h"
#include "play_scene.h"
#include "r_ui_settings.h"
#include "scenes.h"
#include "showcase_window.h"
#include "stage_loader.h"

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-settings-showcase",
                           "Pictures of the settings popup with its music and sound switches on and off.",
                           "/tmp/settings", false);
  // The command line may already settle the run. When it yields an exit code, the program ends
  // here, before it deletes or opens anything.
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  // Only the data folder is emptied, so switches saved by an earlier run can't change what this
  // one shows, while pictures already in the output folder aren't touched by this step.
  std::filesystem::remove_all(dir / "data");
  std::filesystem::create_directories(dir / "data");
  tc::AppOptions o;
  o.dataDir = (dir / "data").string();
  o.seed = 7;
  tc::Engine engine(tc::makeEngineConfig(o));
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  tc::startAudio(engine, o);
  auto sdl = openShowcaseWindow(engine);
  if (!sdl) return 1;
  ensureBoardManagers(engine);
  StageLoader::instance->Stage = 1;
  StageLoader::instance->LoadLevel(false);
  engine.loadSceneNow(kPlaySceneName);
  ShowcaseWindow window{engine, *sdl, dir};
  // Runs for the given time first and takes the picture afterwards, so a click made before the
  // call has had time to show. Without a name it only lets time pass, as in the four seconds
  // before the popup opens.
  auto run = [&](float seconds, const char* shot = nullptr) {
    window.run(seconds);
    if (shot) window.frame(shot);
  };
  run(4);
  if (auto* s = engine.findObjectOfType<R_UISettings>()) s->SettingsClick();
  run(1, "settings-on");
  for (const char* name : {"MusicButton", "SoundButton"})
    if (tc::GameObject* b = engine.find(name)) b->getComponent<tc::Button>()->click();
  run(0.5f, "settings-off");
  tc::stopAudio(engine);
  return 0;
}
