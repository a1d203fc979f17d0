// Not a test: plays a driver script in a real window and saves a picture wherever the script
// asks for one, for looking at the screens a player keeps meeting (the wheel's prize, the daily
// reward after a claim, a won booster, an armed booster, the start popup's targets, the art, the
// window's shape).
//
//   xvfb-run -a build/<dir>/tests/progression/tumblecrate-keep-showcase OUTDIR WxH SCRIPT.jsonl [URL]
//
// A script line is a driver command, or {"shot":"NAME"} (OUTDIR/NAME-WxH.png of the next frame
// drawn), {"restart":true} (the game closed as a player closes it and started again on the
// same data), or {"player":{"openedLevel":N,"coins":N}} (the player's progress set as if earned). Lines starting with
// '#' are comments; "# clock: UNIX_MS" pins the first start's clock. An answer with ok:false is printed and the script
// goes on. URL: a leaderboard server.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "core_data.h"
#include "json_driver.h"
#include "n_database.h"
#include "options.h"
#include "scenes.h"
#include "showcase_window.h"
#include "tc/engine.h"

namespace {

struct Game {
  std::unique_ptr<tc::Engine> engine;
  std::unique_ptr<tc::SdlBackend> sdl;
  std::unique_ptr<JsonDriver> driver;
  std::optional<std::string> server;

  bool start(const std::filesystem::path& data, int w, int h, int64_t clockMs) {
    tc::AppOptions o;
    o.dataDir = data;
    o.seed = 11;
    o.driver = true;  // a script's session: every ad load fills, no ad unless the script asks
    o.clockUnixMs = clockMs;
    o.server = server;
    engine = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    sdl = openShowcaseWindow(*engine, w, h);
    if (!sdl) return false;
    sdl->painter().fillSides = true;  // as the program draws a window of another shape
    const tc::StartPlan plan = tc::prepareStart(*engine, o);
    if (server) NDatabase::setServerUrl(*server);
    driver = std::make_unique<JsonDriver>(*engine);
    driver->openScene(plan.scene);
    return true;
  }
  void stop() {
    if (engine) engine->notifyQuit();
    driver.reset();
    sdl.reset();
    engine.reset();
  }
};

// Draws one frame and saves the whole window, the sides beside the game's view included.
void shot(Game& game, const std::filesystem::path& file) {
  tc::Engine& e = *game.engine;
  tc::SdlBackend& sdl = *game.sdl;
  sdl.pumpEvents();
  e.beginFrame(ShowcaseWindow::kFrame);
  tc::DrawList list;
  e.buildDrawList(list);
  sdl.painter().paint(list, sdl.view());
  e.endFrame();
  SDL_RenderSetViewport(sdl.renderer(), nullptr);
  std::string why;
  if (tc::saveScreenshot(sdl.renderer(), file, &why))
    std::printf("%s\n", file.c_str());
  else
    std::printf("could not write %s: %s\n", file.c_str(), why.c_str());
  SDL_RenderPresent(sdl.renderer());
  sdl.painter().endFrame();
  e.input().endFrame();
}

}  // namespace

namespace {
int run(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-keep-showcase",
                           "Plays a driver script in a real window and saves the pictures it asks for.",
                           "/tmp/keep-showcase");
  std::string scriptPath, server;
  args.cli.operand("SCRIPT.jsonl", "the driver script", tc::cli::text(scriptPath, "a file"));
  args.cli.operand("URL", "a leaderboard server", tc::cli::text(server, "an address"), tc::cli::Count::Optional);
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = std::filesystem::absolute(args.dir);
  const int w = args.w, h = args.h;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::ifstream script(scriptPath);
  if (!script) {
    std::printf("can not read %s\n", scriptPath.c_str());
    return 2;
  }
  std::filesystem::create_directories(dir);
  const std::filesystem::path data = dir / ("data-" + std::filesystem::path(scriptPath).stem().string() + "-" + size);
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  tc::prepareScenes();

  // A level file a script loads is named from the script's own folder.
  std::filesystem::current_path(std::filesystem::absolute(scriptPath).parent_path());
  std::vector<std::string> lines;
  int64_t clockMs = 1'797'019'200'000;  // 2026-12-11 20:00 UTC
  for (std::string line; std::getline(script, line);) {
    if (line.rfind("# clock:", 0) == 0) clockMs = std::stoll(line.substr(8));
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  Game game;
  if (!server.empty()) game.server = server;
  if (!game.start(data, w, h, clockMs)) return 1;
  for (const std::string& line : lines) {
    const nlohmann::json cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_object() && cmd.contains("shot") && cmd["shot"].is_string()) {
      shot(game, dir / (cmd["shot"].get<std::string>() + "-" + size + ".png"));
      continue;
    }
    if (cmd.is_object() && cmd.contains("restart")) {
      const auto clock = game.engine->clock().nowUnixMs();
      game.stop();
      if (!game.start(data, w, h, clock)) return 1;
      continue;
    }
    if (cmd.is_object() && cmd.contains("player") && cmd["player"].is_object() && CoreData::instance) {
      const auto& p = cmd["player"];
      if (p.contains("openedLevel")) CoreData::instance->SaveOpendedLevel(p["openedLevel"].get<int>());
      if (p.contains("coins")) CoreData::instance->SavePlayerCoin(p["coins"].get<int>());
      continue;
    }
    const auto answer = game.driver->handle(line);
    if (answer.value("ok", false) != true)
      std::printf("%s -> %s\n", line.c_str(), answer.dump().substr(0, 300).c_str());
  }
  game.stop();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Anything unexpected (a reply of the wrong type) ends the run with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
}
