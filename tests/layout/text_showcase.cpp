// Pictures of the labels that had to shrink to fit, in a real window of each size a player may
// have: the map's top bar holding 10,000 coins, the map's last level buttons, the booster shops' titles, the coin shop
// and the lives popup's "Refill" button, the lucky spin and the lose popup.
//
//   xvfb-run -a build/<dir>/tests/layout/tumblecrate-text-showcase [--language LL] [--size WxH] OUTDIR [SCREEN… | all]
//
// writes OUTDIR/<screen>-<W>x<H>.png (<screen>-<LL>-<W>x<H>.png in a language); names after
// OUTDIR take those screens of the layout test instead ("all": every one of them).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "layout_screens.h"
#include "tc/cli.h"
#include "tc/sdl/sdl_backend.h"
#include "tc/translations.h"

int main(int argc, char** argv) {
  std::string dirArg = "/tmp/text-showcase";
  std::vector<std::string> shots = {
      "map",   "map-level-100", "shop-column-breaker", "shop-rainbow-breaker", "coin-shop", "lives-empty",
      "wheel", "lose"};
  std::vector<std::string> asked;
  std::string language, onlySize;
  tc::cli::Parser cli("tumblecrate-text-showcase",
                      "Pictures of the labels that had to shrink to fit, in a real window of each size.");
  cli.option("language", "LL", "the game in this language (de, fr, es, pt_BR, ar, ja)",
             tc::cli::text(language, "a language"));
  cli.option("size", "WxH", "only this window size (default every one)", tc::cli::text(onlySize, "a size"));
  cli.operand("OUTDIR", "folder for the pictures (default /tmp/text-showcase)", tc::cli::text(dirArg, "a folder"),
              tc::cli::Count::Optional);
  cli.operand(
      "SCREEN", "the screens to take (default a few; all: every screen the layout tests open)",
      [&asked](const std::string& s) {
        asked.push_back(s);
        return std::string();
      },
      tc::cli::Count::Any);
  if (auto exit = cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = dirArg;
  std::filesystem::create_directories(dir);
  if (!asked.empty()) shots = asked;
  if (shots == std::vector<std::string>{"all"}) {
    shots.clear();
    for (const layout::Screen& s : layout::screens()) shots.push_back(s.name);
  }
  int failed = 0;
  for (const layout::WindowSize& size : layout::windowSizes())
    for (const std::string& name : shots) {
      if (!onlySize.empty() && size.name() != onlySize) continue;
      const layout::Screen* screen = nullptr;
      for (const layout::Screen& s : layout::screens())
        if (s.name == name) screen = &s;
      if (!screen) {
        std::printf("no screen %s\n", name.c_str());
        ++failed;
        continue;
      }
      const std::string data = (dir / ("data-" + size.name())).string();
      layout::Session session(data, size, false, screen->scripted);
      if (!language.empty()) {
        session.engine().settings().setString(tc::kLanguageSettingKey, language);
        if (tc::applyLanguage(session.engine(), false) != language) {
          std::printf("no catalog for %s\n", language.c_str());
          return 1;
        }
      }
      const auto file = dir / (name + (language.empty() ? "" : "-" + language) + "-" + size.name() + ".png");
      tc::SdlOptions so;
      so.screenshot = file;
      so.softwareRenderer = true;
      so.audio = false;
      so.vsync = false;
      so.windowW = size.w;
      so.windowH = size.h;
      tc::SdlBackend sdl(session.engine(), so);
      std::string why;
      if (!sdl.open(&why)) {
        std::printf("no window: %s\n", why.c_str());
        return 1;
      }
      session.step = [&] { sdl.frame(1.0f / 60); };
      screen->open(session);
      sdl.frame(1.0f / 60, true);
      if (sdl.screenshotWritten()) {
        std::printf("%s\n", file.c_str());
      } else {
        std::printf("could not write %s: %s\n", file.c_str(), sdl.screenshotError().c_str());
        ++failed;
      }
      std::filesystem::remove_all(data);
    }
  return failed ? 1 : 0;
}
