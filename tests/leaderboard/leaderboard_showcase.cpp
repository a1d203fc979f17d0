// Starts a leaderboard server with a hundred players, then in a real window: signs in with a
// name being typed, shows the world tab (and the player's own 101st row), adds a friend by code
// and shows the friends tab, and opens a level's start popup with its top panel.
//
//   xvfb-run -a build/<dir>/tests/leaderboard/tumblecrate-leaderboard-showcase /tmp/lb [WxH]
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "account_kit.h"
#include "app.h"
#include "leaderboard_screens.h"
#include "n_database.h"
#include "n_leader_board.h"
#include "options.h"
#include "r_ui_level_button.h"
#include "scenes.h"
#include "seed_players.h"
#include "server/server.h"
#include "showcase_window.h"
#include "tc/engine.h"
#include "tc/text_field.h"

namespace {

// The window showcase's frames, and waiting for a condition (a reply from the server).
struct Show : ShowcaseWindow {
  template <class Fn>
  bool until(Fn done, float seconds = 10) {
    for (float t = 0; t < seconds && !done(); t += kFrame) {
      frame();
      SDL_Delay(1);
    }
    return done();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ShowcaseCommandLine args("tumblecrate-leaderboard-showcase",
                           "Pictures of the sign-in, the world and friends tabs and a level's top list.", "/tmp/lb");
  if (auto exit = args.cli.run(argc, argv)) return *exit;
  const std::filesystem::path dir = args.dir;
  const int w = args.w, h = args.h;
  std::filesystem::remove_all(dir / "data");
  std::filesystem::create_directories(dir / "data");

  tc::server::ServerConfig cfg;
  cfg.port = 0;
  cfg.db = (dir / "data" / "board.db").string();
  cfg.leaderboard.postsPerMinute = 0;
  cfg.accounts.registersPerMinute = 0;
  cfg.accounts.requireToken = true;
  cfg.logSink = [](std::string_view) {};
  tc::server::Server server(cfg);
  server.start();
  const uint16_t port = server.port();
  const char* names[] = {"Mia",   "Maximiliana Wolfgang",
                         "Lukas", "Александра Петрова",
                         "Zoe",   "Amelie",
                         "Noah",  "Olivia",
                         "Jonas", "Ava",
                         "Leon",  "Sofia",
                         "Elias", "Emma",
                         "Finn",  "Lina"};
  std::string friendCode;
  for (int i = 0; i < 102; ++i) {
    // Later players reuse the short names, so every one fits the 20-character rule.
    const char* shortNames[] = {"Mia", "Lukas", "Zoe", "Noah", "Ava", "Leon", "Emma", "Finn"};
    std::string name = i < 16 ? names[i] : std::string(shortNames[i % 8]) + " " + std::to_string(i);
    std::string code = seedPlayer(port, name, i % 12, 98000 - i * 850, i < 9 ? 5200 - i * 410 : 0);
    if (i == 5) friendCode = code;
  }

  tc::prepareScenes();
  tc::AppOptions o;
  o.dataDir = (dir / "data" / "player").string();
  o.seed = 7;
  NDatabase::setServerUrl("http://127.0.0.1:" + std::to_string(port) + "/");
  tc::Engine engine(tc::makeEngineConfig(o));
  engine.settings().setInt("allScore", 1500);
  tc::registerPrefabs(engine);
  tc::registerScenes(engine);
  auto sdl = openShowcaseWindow(engine, w, h);
  if (!sdl) return 1;
  Show s{{engine, *sdl, dir}};
  engine.loadSceneNow("Map");
  s.run(0.5f);

  leaderboard::openLeaderboard(engine);
  s.run(0.6f);
  s.frame("leaderboard-signed-out");
  NLeaderBoard::Instance->FacebookLogin();
  s.run(0.4f);
  engine.input().queueText("Zoë Ωmega");
  s.run(0.3f);
  if (auto* pick = engine.find("Avatar7")) pick->getComponent<tc::Button>()->click();
  s.run(0.2f);
  s.frame("signin-typing");
  if (auto* screen = engine.findObjectOfType<SignInScreen>()) screen->Submit();
  s.until([&] { return NLeaderBoard::Instance && NLeaderBoard::Instance->globalList.size() >= 101; });
  s.run(1.5f);  // pictures arrive
  s.frame("world-tab");
  if (auto* scroll = NLeaderBoard::Instance->viewGlobal->getComponent<tc::ScrollRect>())
    scroll->setVerticalNormalizedPosition(0);
  s.run(0.3f);
  s.frame("world-tab-own-row");

  NLeaderBoard::Instance->ViewFriend();
  s.run(0.3f);
  NLeaderBoard::Instance->codeField->focus();
  engine.input().queueText(friendCode);
  s.run(0.2f);
  NLeaderBoard::Instance->AddFriendClick();
  s.until([&] { return NLeaderBoard::Instance->friendList.size() >= 2; });
  s.run(1.0f);
  s.frame("friends-tab");

  // The start popup of level 1 with its top list beside it.
  if (auto* close = engine.find("LeaderboardPopupCanvas")) engine.destroy(close);
  s.run(0.3f);
  for (auto* b : engine.findObjectsOfType<R_UILevel>())
    if (b->level == 1 && b->button) b->button->click();
  s.until([&] { return engine.find("FriendPanelTop(Clone)") != nullptr; });
  s.run(1.8f);
  s.frame("level-top-panel");

  leaderboard::openSignIn(engine, true);
  s.run(0.5f);
  s.frame("account");
  server.stop();
  return 0;
}
