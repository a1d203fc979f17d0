// Players from everywhere on the world list: starts a leaderboard server whose players have names
// in Hebrew, Arabic, Chinese, Japanese, Korean, Greek, Cyrillic, Devanagari, Thai and with emoji,
// signs in with a right-to-left name in a real window, and saves the world tab at its top and at
// the player's own row, and level 1's start popup with its top list.
//
//   xvfb-run -a build/<dir>/tests/layout/tumblecrate-languages-showcase [--language LL] OUTDIR [WxH]
//
// In a language the pictures' names carry it: world-list-<LL>-<W>x<H>.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app.h"
#include "leaderboard_screens.h"
#include "menu.h"
#include "n_database.h"
#include "n_leader_board.h"
#include "options.h"
#include "r_ui_level_button.h"
#include "scenes.h"
#include "seed_players.h"
#include "server/server.h"
#include "showcase_window.h"
#include "tc/engine.h"
#include "tc/translations.h"

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-languages-showcase",
                           "Pictures of the world list with players from everywhere, in a real window.",
                           "/tmp/languages");
  std::string language;
  args.cli.option("language", "LL", "the game in this language (de, fr, es, pt_BR, ar, ja)",
                  tc::cli::text(language, "a language"));
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  const std::string size = (language.empty() ? "" : language + "-") + std::to_string(w) + "x" + std::to_string(h);
  const std::filesystem::path data = dir / ("data-" + size);
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);

  tc::server::ServerConfig cfg;
  cfg.port = 0;
  cfg.db = (data / "board.db").string();
  cfg.leaderboard.postsPerMinute = 0;
  cfg.accounts.registersPerMinute = 0;
  cfg.accounts.requireToken = true;
  cfg.logSink = [](std::string_view) {};
  tc::server::Server server(cfg);
  server.start();
  const uint16_t port = server.port();
  const char* names[] = {"שלום עליכם", "مريم العلي",  "李小龍",  "Zoë 李 שלום 🙂",
                         "さくら 🌸",   "김민준",      "Θεοδώρα", "Александра",
                         "🎉 Party 🎉",  "नमस्ते दोस्त",   "สมชาย",   "Ahmed أحمد",
                         "王芳",       "דוד (David)", "Léa 😺",   "محمد 2024",
                         "Ærøskøbing", "ゆうと⚽"};
  int i = 0;
  for (const char* n : names) {
    seedPlayer(port, n, i % 12, 98000 - i * 4100, i < 10 ? 5200 - i * 410 : 0);
    ++i;
  }

  tc::prepareScenes();
  tc::AppOptions o;
  o.dataDir = (data / "player").string();
  o.seed = 7;
  tc::Engine engine(tc::makeEngineConfig(o));
  // After the engine: a new engine puts the address back to its default.
  NDatabase::setServerUrl("http://127.0.0.1:" + std::to_string(port) + "/");
  engine.settings().setInt("allScore", 1500);
  if (!language.empty()) {
    engine.settings().setString(tc::kLanguageSettingKey, language);
    if (tc::applyLanguage(engine, false) != language) {
      std::printf("no catalog for %s\n", language.c_str());
      return 1;
    }
  }
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  auto sdl = openShowcaseWindow(engine, w, h);
  if (!sdl) return 1;
  ShowcaseWindow s{engine, *sdl, dir};
  openOnMapThisRun(engine);  // the map, not the menu: its level buttons open the level's top list
  engine.loadSceneNow("Map");
  s.run(0.5f);

  leaderboard::openLeaderboard(engine);
  s.run(0.6f);
  NLeaderBoard::Instance->FacebookLogin();
  s.run(0.4f);
  engine.input().queueText("ليلى ⭐");
  s.run(0.3f);
  if (auto* screen = engine.findObjectOfType<SignInScreen>()) screen->Submit();
  for (float t = 0; t < 10 && !(NLeaderBoard::Instance && NLeaderBoard::Instance->globalList.size() > 18);
       t += ShowcaseWindow::kFrame) {
    s.frame();
    SDL_Delay(1);
  }
  s.run(1.5f);  // pictures arrive
  s.frame("world-list-" + size);
  if (auto* scroll = NLeaderBoard::Instance->viewGlobal->getComponent<tc::ScrollRect>())
    scroll->setVerticalNormalizedPosition(0);
  s.run(0.3f);
  s.frame("world-list-own-row-" + size);

  // A level's own top list, beside its start popup.
  if (auto* close = engine.find("LeaderboardPopupCanvas")) engine.destroy(close);
  s.run(0.3f);
  for (auto* b : engine.findObjectsOfType<R_UILevel>())
    if (b->level == 1 && b->button) b->button->click();
  for (float t = 0; t < 10 && !engine.find("FriendPanelTop(Clone)"); t += ShowcaseWindow::kFrame) {
    s.frame();
    SDL_Delay(1);
  }
  s.run(1.8f);
  s.frame("level-list-" + size);
  server.stop();
  std::filesystem::remove_all(data);
  return 0;
}
