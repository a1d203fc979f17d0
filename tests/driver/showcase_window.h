#pragma once
// A real window for the showcase programs: each frame drawn as the game draws it, and a picture
// of a frame saved on request.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app.h"
#include "options.h"
#include "scenes.h"
#include "tc/cli.h"
#include "tc/engine.h"
#include "tc/sdl/screenshot.h"
#include "tc/sdl/sdl_backend.h"

struct ShowcaseWindow {
  static constexpr float kFrame = 1.0f / 60;
  tc::Engine& e;
  tc::SdlBackend& sdl;
  std::filesystem::path dir;

  // One frame; with a name, its picture is saved as DIR/NAME.png.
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
      if (tc::saveScreenshot(sdl.renderer(), file, &why))
        std::printf("%s\n", file.c_str());
      else
        std::printf("could not write %s: %s\n", file.c_str(), why.c_str());
    }
    SDL_RenderPresent(sdl.renderer());
    sdl.painter().endFrame();
    e.input().endFrame();
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) frame();
  }
};

// A software-drawn window without sound; null (and the reason printed) when none opens.
inline std::unique_ptr<tc::SdlBackend> openShowcaseWindow(tc::Engine& engine, int w = 450, int h = 800) {
  tc::SdlOptions so;
  so.softwareRenderer = true;
  so.audio = false;
  so.vsync = false;
  so.windowW = w;
  so.windowH = h;
  auto sdl = std::make_unique<tc::SdlBackend>(engine, so);
  std::string why;
  if (!sdl->open(&why)) {
    std::printf("no window: %s\n", why.c_str());
    return nullptr;
  }
  return sdl;
}

// A showcase's command line: the folder for its pictures and, for most, the window's size.
struct ShowcaseCommandLine {
  std::string dir;
  int w = 450, h = 800;
  tc::cli::Parser cli;
  ShowcaseCommandLine(const char* program, const char* summary, const char* defaultDir, bool withSize = true)
      : dir(defaultDir), cli(program, summary) {
    cli.operand("OUTDIR", std::string("folder for the pictures (default ") + defaultDir + ")",
                tc::cli::text(dir, "a folder"), tc::cli::Count::Optional);
    if (withSize)
      cli.operand("WxH", "window size in points (default 450x800)", tc::cli::windowSize(w, h),
                  tc::cli::Count::Optional);
  }
};

// The game as the program builds it, with fresh data in `data`, in a showcase window of w x h;
// `ok()` is false (and the reason printed) without a display.
struct ShowcaseGame {
  std::unique_ptr<tc::Engine> engine;
  std::unique_ptr<tc::SdlBackend> sdl;

  ShowcaseGame(const std::filesystem::path& data, uint64_t seed, int w = 450, int h = 800) {
    tc::prepareScenes();
    tc::AppOptions o;
    o.dataDir = data.string();
    o.seed = seed;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    tc::registerPrefabs(*engine);
    tc::registerScenes(*engine);
    sdl = openShowcaseWindow(*engine, w, h);
  }
  bool ok() const { return sdl != nullptr; }
  ShowcaseWindow window(const std::filesystem::path& dir) { return {*engine, *sdl, dir}; }
};
