#include "app.h"

#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "audio_setup.h"
#include "auto_player.h"
#include "json_driver.h"
#include "map_scene_builder.h"
#include "n_database.h"
#include "play_scene.h"
#include "stage_loader.h"
#include "scenes.h"
#include "tc/headless/headless_backend.h"
#include "tc/http.h"
#include "tc/log.h"
#include "tc/sdl/platform_paths.h"
#include "tc/sdl/sdl_backend.h"

namespace tc {

std::vector<std::filesystem::path> resourceRoots() {
  std::vector<std::filesystem::path> roots;
#ifdef TC_SOURCE_RESOURCE_DIR
  roots.emplace_back(TC_SOURCE_RESOURCE_DIR);
#endif
#ifdef TC_GENERATED_RESOURCE_DIR
  roots.emplace_back(TC_GENERATED_RESOURCE_DIR);
#endif
  if (auto exe = executableDir(); !exe.empty()) roots.push_back(exe / "resources");
  return roots;
}

EngineConfig makeEngineConfig(const AppOptions& o) {
  EngineConfig cfg;
  cfg.dataDir = o.dataDir ? *o.dataDir : defaultDataDir();
  cfg.resourceRoots = resourceRoots();
  if (o.seed) {
    cfg.seed = *o.seed;
  } else if (!o.headless) {
    // A player gets a different game each launch; headless runs keep the fixed default
    // seed so that bots and tests repeat themselves.
    std::random_device rd;
    cfg.seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }
  // Headless runs stay offline: a reply arriving at a different frame would make runs differ.
  cfg.transport = o.headless ? std::make_unique<OfflineTransport>() : makeCurlTransport();
  return cfg;
}

int runApp(const AppOptions& o) {
  prepareScenes();
  EngineConfig cfg = makeEngineConfig(o);
  if (cfg.dataDir.empty()) logWarning("No data folder: settings and progress are not saved (use --data-dir)");
  const uint64_t seed = cfg.seed;
  Engine engine(std::move(cfg));
  logLine("Seed: " + std::to_string(seed));
  if (o.server && !NDatabase::setServerUrl(*o.server)) {
    std::fprintf(stderr, "tumblecrate: can not use '%s' as the leaderboard address\n", o.server->c_str());
    return 2;
  }
  registerPrefabs(engine);
  std::string first = registerScenes(engine);

  startAudio(engine, o, o.driver);
  if (o.driver) {
    const int rc = runDriver(engine, std::cin, std::cout);
    stopAudio(engine);
    return rc;
  }
  if (o.bot) startAutoPlayer(engine, *o.bot == "worst" ? AutoPlayer::Style::Worst : AutoPlayer::Style::Best);
  if (o.scene) {
    if (!engine.hasScene(*o.scene)) {
      std::fprintf(stderr, "tumblecrate: there is no scene named '%s'\n", o.scene->c_str());
      return 2;
    }
    first = *o.scene;
  }
  if (o.level) {
    ensureProgressionManagers(engine);  // the board's managers, the player data and the lives
    StageLoader* stage = StageLoader::instance.get();
    int previous = stage->Stage;
    stage->Stage = *o.level;
    if (!stage->LoadLevel(false)) {
      stage->Stage = previous;
      std::fprintf(stderr, "tumblecrate: level %d can not be played: %s\n", *o.level, stage->lastError().c_str());
      return 1;
    }
    first = kPlaySceneName;
  }

  if (o.headless) {
    HeadlessBackend backend(engine);
    engine.loadSceneNow(first);
    backend.run(o.frames);
    stopAudio(engine);
    return 0;
  }

  SdlOptions so;
  so.maxFrames = o.frames;
  so.screenshot = o.screenshot;
  SdlBackend backend(engine, so);
  std::string error;
  if (!backend.open(&error)) {
    std::fprintf(stderr, "tumblecrate: can not start the window: %s\n(run with --headless when there is no display)\n",
                 error.c_str());
    return 1;
  }
  engine.loadSceneNow(first);
  const int rc = backend.run();
  stopAudio(engine);
  return rc;
}

}  // namespace tc
