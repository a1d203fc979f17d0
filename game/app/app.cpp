#include "app.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "audio_setup.h"
#include "auto_player.h"
#include "json_driver.h"
#include "map_scene_builder.h"
#include "n_database.h"
#include "play_scene.h"
#include "scenes.h"
#include "services.h"
#include "stage_loader.h"
#include "tc/files.h"
#include "tc/headless/headless_backend.h"
#include "tc/http.h"
#include "tc/log.h"
#include "tc/sdl/letterbox.h"
#include "tc/sdl/platform_paths.h"
#include "tc/sdl/sdl_backend.h"

namespace tc {

namespace {

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  auto a = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  auto b = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto rel = a.lexically_relative(b);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::vector<std::filesystem::path> resourceRoots() {
  std::vector<std::filesystem::path> roots;
#ifdef TC_INSTALLED_DATA_DIR
  // Installed, the data sits at a fixed place beside the program (bin/ → share/tumblecrate/), so a
  // staged or moved install finds it too. Only a program inside the build tree reads the source and
  // generated folders; an installed one never reads them, nor the current folder.
  const std::filesystem::path exe = executableDir();
  if (!exe.empty()) {
    const auto installed = (exe / TC_INSTALLED_DATA_DIR).lexically_normal();
    std::error_code ec;
#ifdef TC_BUILD_TREE
    const bool inBuildTree = isInside(exe, TC_BUILD_TREE);
#else
    const bool inBuildTree = false;
#endif
    if (std::filesystem::is_directory(installed, ec) || !inBuildTree) return {installed};
  }
#endif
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
  cfg.dataDir = o.dataDir ? *o.dataDir : defaultDataDir(kSaveOrganisation, kSaveApplication);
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
  // A server named on the command line is reached even headless (the driver signs in through it).
  cfg.transport = o.headless && !o.server ? std::make_unique<OfflineTransport>() : makeCurlTransport();
  if (o.size && o.headless) {
    // The game view a window of that size would show: the largest 9:16 area inside it.
    const Letterbox view = Letterbox::fit(o.size->first, o.size->second, o.size->first, o.size->second);
    cfg.screenW = view.w;
    cfg.screenH = view.h;
  }
  return cfg;
}

StartPlan prepareStart(Engine& engine, const AppOptions& o) {
  StartPlan plan;
  if (o.clockUnixMs) engine.clock().pin(*o.clockUnixMs);
  registerPrefabs(engine);
  plan.scene = registerScenes(engine);
  installAdsAndReminders(engine, o);
  if (o.scene) {
    if (!engine.hasScene(*o.scene)) {
      plan.exitCode = 2;
      plan.error = "there is no scene named '" + *o.scene + "'";
      return plan;
    }
    plan.scene = *o.scene;
  }
  if (o.level) {
    ensureProgressionManagers(engine);  // the board's managers, the player data and the lives
    StageLoader* stage = StageLoader::instance.get();
    int previous = stage->Stage;
    stage->Stage = *o.level;
    if (!stage->LoadLevel(false)) {
      stage->Stage = previous;
      plan.exitCode = 1;
      plan.error = "level " + std::to_string(*o.level) + " can not be played: " + stage->lastError();
      return plan;
    }
    plan.scene = kPlaySceneName;
  }
  return plan;
}

int runApp(const AppOptions& o) {
  prepareScenes(o.scene.value_or(""));
  EngineConfig cfg = makeEngineConfig(o);
  for (const auto& root : cfg.resourceRoots) logLine("Data: " + root.string());
  if (cfg.dataDir.empty()) logWarning("No data folder: settings and progress are not saved (use --data-dir)");
  // One game per data folder: a second one plays, says so, and writes nothing, so neither
  // copy's saves take away the other's.
  std::unique_ptr<FolderLock> lock;
  if (!cfg.dataDir.empty()) {
    lock = std::make_unique<FolderLock>(cfg.dataDir);
    if (lock->busy()) {
      refuseWrites(lock->why());
      logError("The game is already open with the data folder " + cfg.dataDir.string() +
               ": this copy saves nothing there (close the other one to play here)");
    } else if (!lock->held()) {
      logWarning("The data folder can not be locked (" + lock->why() + "); a second copy would not be noticed");
    }
  }
  const uint64_t seed = cfg.seed;
  Engine engine(std::move(cfg));
  logLine("Seed: " + std::to_string(seed));
  // A window speaks the player's language; headless runs only the one the settings name, so
  // bots and recorded games read the same words on every machine.
  if (const std::string& language = applyLanguage(engine, !o.headless); language != "en")
    logLine("Language: " + language);
  if (o.server && !NDatabase::setServerUrl(*o.server)) {
    std::fprintf(stderr, "tumblecrate: can not use '%s' as the leaderboard address\n", o.server->c_str());
    return 2;
  }
  const StartPlan start = prepareStart(engine, o);
  if (start.exitCode != 0) {
    std::fprintf(stderr, "tumblecrate: %s\n", start.error.c_str());
    return start.exitCode;
  }

  startAudio(engine, o);
  if (o.driver) {
    const int rc = runDriver(engine, std::cin, std::cout, start.scene);
    stopAudio(engine);
    engine.notifyQuit();  // what a closing game saves, so the next start sees it
    return rc;
  }
  if (o.bot)
    startAutoPlayer(engine, *o.bot == "worst" ? AutoPlayer::Style::Worst : AutoPlayer::Style::Best, o.botWatchAds);

  if (o.headless) {
    HeadlessBackend backend(engine);
    engine.loadSceneNow(start.scene);
    backend.run(o.frames);
    stopAudio(engine);
    return 0;
  }

  SdlOptions so;
  so.maxFrames = o.frames;
  so.screenshot = o.screenshot;
  if (o.size) {
    so.windowW = o.size->first;
    so.windowH = o.size->second;
  }
  SdlBackend backend(engine, so);
  std::string error;
  if (!backend.open(&error)) {
    std::fprintf(stderr, "tumblecrate: can not start the window: %s\n(run with --headless when there is no display)\n",
                 error.c_str());
    return 1;
  }
  // A window wider or taller than the 9:16 game shows the scene blurred at its sides, not bars.
  backend.painter().fillSides = true;
  engine.loadSceneNow(start.scene);
  const int rc = backend.run();
  stopAudio(engine);
  return rc;
}

}  // namespace tc
