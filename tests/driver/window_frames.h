#pragma once
// Frames of a scripted run in a real window, each drawn through the game's own painter, and a
// picture of the frame when asked: for the showcase programs that save what a player sees.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app.h"
#include "options.h"
#include "scenes.h"
#include "tc/engine.h"
#include "tc/sdl/screenshot.h"
#include "tc/sdl/sdl_backend.h"

struct WindowFrames {
  static constexpr float kFrame = 1.0f / 60;
  tc::Engine& e;
  tc::SdlBackend& sdl;
  std::filesystem::path dir;

  void frame(bool shot = false, const std::string& name = {}) {
    sdl.pumpEvents();
    e.beginFrame(kFrame);
    tc::DrawList list;
    e.buildDrawList(list);
    sdl.painter().paint(list, sdl.view());
    e.endFrame();
    if (shot) {
      std::string why;
      const auto file = dir / (name + ".png");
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
  void shot(const std::string& name) { frame(true, name); }
};

// The game as the program builds it, with fresh data under DIR/data, in a software-drawn window
// of the given size (0: the default); `ok` is false (and the reason printed) without a display.
struct ShowcaseWindow {
  std::unique_ptr<tc::Engine> engine;
  std::unique_ptr<tc::SdlBackend> sdl;
  bool ok = false;

  ShowcaseWindow(const std::filesystem::path& dir, uint64_t seed, int w = 0, int h = 0) {
    std::filesystem::create_directories(dir);
    tc::prepareScenes();
    tc::AppOptions o;
    o.dataDir = (dir / "data").string();
    o.seed = seed;
    std::filesystem::remove_all(dir / "data");
    std::filesystem::create_directories(dir / "data");
    engine = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    tc::registerPrefabs(*engine);
    tc::registerScenes(*engine);
    tc::SdlOptions so;
    so.softwareRenderer = true;
    so.audio = false;
    so.vsync = false;
    if (w > 0 && h > 0) {
      so.windowW = w;
      so.windowH = h;
    }
    sdl = std::make_unique<tc::SdlBackend>(*engine, so);
    std::string why;
    ok = sdl->open(&why);
    if (!ok) std::printf("no window: %s\n", why.c_str());
  }
};
