// tumblecrate-level-shots DIR [--levels 25,40,61,76,100] [--sizes 450x800,720x1280] [--taps N]
// Opens each level in a real window at each size, lets the careful player take a few taps and
// saves a picture of the level in play (docs/levels/shots/).
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app.h"
#include "board_adapter.h"
#include "map_scene_builder.h"
#include "options.h"
#include "players.h"
#include "scenes.h"
#include "tc/cli.h"
#include "tc/engine.h"
#include "tc/sdl/screenshot.h"
#include "tc/sdl/sdl_backend.h"

namespace {

// Takes one picture with an engine and window of its own, so neither the size nor the state of an
// earlier picture carries over. Returns false when the window or the level does not open.
bool shoot(const std::filesystem::path& dir, int level, int w, int h, int taps) {
  tc::AppOptions o;
  o.dataDir = (dir / ".data").string();
  o.seed = 3;
  // Emptied before the engine is made, so progress saved during the previous picture can not show
  // up in this one.
  std::filesystem::remove_all(dir / ".data");
  std::filesystem::create_directories(dir / ".data");
  tc::Engine engine(tc::makeEngineConfig(o));
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  tc::SdlOptions so;
  so.windowW = w;
  so.windowH = h;
  so.softwareRenderer = true;
  so.audio = false;
  so.vsync = false;
  // Declared after the engine it refers to, so it is destroyed first; the session below goes
  // before both.
  tc::SdlBackend sdl(engine, so);
  std::string why;
  if (!sdl.open(&why)) {
    std::fprintf(stderr, "no window: %s\n", why.c_str());
    return false;
  }
  // The player data and lives the play scene's screens read.
  ensureProgressionManagers(engine);
  bool shot = false;
  const auto file =
      dir / ("level_" + std::to_string(level) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
  // One full frame, handed to the session and also called directly for the picture. It captures
  // the locals by reference, so setting `shot` later changes what the next call does.
  auto frame = [&] {
    sdl.pumpEvents();
    engine.beginFrame(1.0f / 60);
    tc::DrawList list;
    engine.buildDrawList(list);
    sdl.painter().paint(list, sdl.view());
    engine.endFrame();
    // Read after painting but before the present, because SDL does not promise that the back
    // buffer keeps its contents once presented.
    if (shot) {
      if (tc::saveScreenshot(sdl.renderer(), file, &why))
        std::printf("%s\n", file.c_str());
      else
        std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), why.c_str());
    }
    SDL_RenderPresent(sdl.renderer());
    sdl.painter().endFrame();
    engine.input().endFrame();
  };
  balance::Session session(engine, frame);
  if (!session.openHere(level, &why)) {
    std::fprintf(stderr, "level %d: %s\n", level, why.c_str());
    return false;
  }
  // Seeded by the level alone, so the random stream is the same at each window size.
  std::mt19937_64 rng(static_cast<uint64_t>(level));
  for (int k = 0; k < taps && session.waitForPlayer(); ++k) {
    auto tap = balance::chooseTap(balance::Model::Careful, session.view(), rng);
    if (!tap) break;
    session.tap(tap->i, tap->j);
  }
  // Lets the last tap play out before the picture. `shot` is still false, so frames drawn during
  // this wait are not saved.
  session.waitForPlayer();
  shot = true;
  frame();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dirArg;
  std::vector<int> levels = {25, 40, 61, 76, 100};
  std::vector<std::pair<int, int>> sizes = {{450, 800}, {720, 1280}};
  int taps = 5;
  tc::cli::Parser cli("tumblecrate-level-shots",
                      "Opens each level in a real window at each size, lets the careful player take a few taps\n"
                      "and saves a picture of the level in play.");
  cli.operand("DIR", "folder for the pictures", tc::cli::text(dirArg, "a folder"));
  bool levelsGiven = false, sizesGiven = false;
  cli.option("levels", "N,N...", "the levels (default 25,40,61,76,100)",
             tc::cli::commaList([&](const std::string& part) {
               // The first part given drops the defaults and later parts add to the list: "7,9"
               // clears the five levels at 7 and ends as {7, 9}. A part that fails to parse is not
               // stored, and its message goes back to the parser.
               if (!levelsGiven) levels.clear();
               levelsGiven = true;
               int n = 0;
               std::string why = tc::cli::wholeNumber(n, 1, 100000)(part);
               if (why.empty()) levels.push_back(n);
               return why;
             }));
  cli.option("sizes", "WxH,WxH...", "the window sizes (default 450x800,720x1280)",
             tc::cli::commaList([&](const std::string& part) {
               if (!sizesGiven) sizes.clear();
               sizesGiven = true;
               int w = 0, h = 0;
               std::string why = tc::cli::windowSize(w, h)(part);
               if (why.empty()) sizes.emplace_back(w, h);
               return why;
             }));
  cli.option("taps", "N", "taps before the picture (default 5)", tc::cli::wholeNumber(taps, 0, 1000));
  tc::LogLevel logLevel = tc::LogLevel::Warning;
  tc::addLogOptions(cli, logLevel);
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  const std::filesystem::path dir = dirArg;
  std::filesystem::create_directories(dir);
  tc::prepareScenes();
  bool ok = true;
  // shoot() stands left of the &&, so the remaining pictures are still taken after one has failed.
  for (int level : levels)
    for (auto [w, h] : sizes) ok = shoot(dir, level, w, h, taps) && ok;
  // Each shoot() leaves its data folder behind, and the last one has no successor to clear it.
  std::filesystem::remove_all(dir / ".data");
  return ok ? 0 : 1;
}
