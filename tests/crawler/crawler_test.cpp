// The crawler on every screen a player can reach, at the four window sizes: the menu, the map
// and each of its popups and shops, the daily reward and the wheel, the leaderboard signed out
// and (against a real server) signed in, a level in each of its states, each tutorial page and
// the review prompt. Each case prints its report; a problem fails it.
#include "crawler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "booster.h"
#include "configuration.h"
#include "core_data.h"
#include "item_grid.h"
#include "n_review.h"
#include "node.h"
#include "r_help.h"
#include "tutorial_pages.h"

#ifdef TC_CRAWL_SERVER
#include "server/server.h"
#endif

using crawler::Game;
using crawler::json;
using crawler::Screen;

namespace {

const std::string kShellFixtures = TC_SOURCE_DIR "/tests/shell/fixtures";
const std::string kDriverFixtures = TC_SOURCE_DIR "/tests/driver/fixtures";

void settle(Game& g) { g.settle(); }

void press(Game& g, const std::string& name) {
  g.must(json{{"cmd", "press"}, {"name", name}}.dump());
  settle(g);
}

bool dailyShown(Game& g) {
  const json ui = g.ask(R"({"cmd":"ui"})");
  for (const json& t : ui["texts"])
    if (t["path"].get<std::string>().ends_with("DailyLogin/Panel/Title")) return true;
  return false;
}

// The bare map: the day's reward that greets a new player put away.
void map(Game& g) {
  settle(g);
  if (dailyShown(g)) {
    g.must(R"({"cmd":"key","name":"back"})");
    settle(g);
  }
}

void level(Game& g, const std::string& load) {
  g.must(load);
  settle(g);
}

void levelOne(Game& g) { level(g, R"({"cmd":"load","level":1,"seed":7})"); }

itemGrid* board(Game& g) {
  tc::GameObject* go = g.engine().find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

std::string tapLine(int i, int j) { return json{{"cmd", "tap"}, {"i", i}, {"j", j}}.dump(); }

// --- tutorial pages

tc::GameObject* pageOnShow() {
  R_Help* help = R_Help::instance.get();
  tc::GameObject* p = help ? help->current.get() : nullptr;
  return p && p->activeInHierarchy() ? p : nullptr;
}

std::string pageName() { return pageOnShow() ? pageOnShow()->name : ""; }

// The cell under the page's window, when it opens on the board.
std::optional<std::pair<int, int>> windowCell(Game& g) {
  tc::GameObject* page = pageOnShow();
  tc::GameObject* window = page ? page->transform().find("Window") : nullptr;
  itemGrid* b = board(g);
  if (!window || !window->activeSelf() || !b) return std::nullopt;
  const tc::Vec3 at = window->transform().position();
  std::optional<std::pair<int, int>> best;
  float bestD = 0.5f;  // within half a cell of a cell's centre
  for (auto& ref : b->nodes)
    if (Node* n = ref.get()) {
      const tc::Vec3 c = b->transform().transformPoint(b->NodeLocalPosition(n->i, n->j));
      if (const float d = std::hypot(c.x - at.x, c.y - at.y); d < bestD) bestD = d, best = {{n->i, n->j}};
    }
  return best;
}

std::optional<std::pair<int, int>> groupCell(Game& g) {
  itemGrid* b = board(g);
  if (!b) return std::nullopt;
  for (const auto& group : b->GetMatches(FIND_DIRECTION::NONE, 2))
    if (Node* n = group.front()->node.get()) return {{n->i, n->j}};
  return std::nullopt;
}

// Plays level `page.level` with its pages until `page` is on show, the way a player gets there:
// the pages' own buttons, taps through their windows, a booster's button.
void reachPage(Game& g, const HelpPage& page) {
  CoreData::instance->SaveOpendedLevel(page.level);
  if (page.begin) {
    Configuration::instance->tutorialPages = true;
    Configuration::instance->autoPopup = page.level;
    g.must(R"({"cmd":"scene","name":"Map"})");
    settle(g);
    g.must(R"({"cmd":"run","seconds":1})");
  } else {
    level(g, json{{"cmd", "load"}, {"level", page.level}, {"seed", 3}, {"tutorial", true}}.dump());
    g.must(R"({"cmd":"run","seconds":1})");
  }
  const std::string wanted = tutorial::pageName(page.level, page.step, page.begin);
  for (int k = 0; k < 12 && pageName() != wanted; ++k) {
    R_Help* help = R_Help::instance.get();
    const int step = help ? help->step : 0;
    if (pageOnShow() && tutorial::nextButtonStep(page.level, step)) {
      press(g, "next");  // its button leads to the next page
      continue;
    }
    if (page.aim == HelpAim::PLAIN) {
      // The page on aiming the level's booster comes with the booster's button.
      if (pageOnShow()) press(g, "next");
      for (BOOSTER_TYPE kind : Booster::kInLevel) {
        g.must(json{{"cmd", "booster"}, {"type", std::string(enumName(kind))}, {"count", 2}}.dump());
        g.must(R"({"cmd":"run","seconds":0.1})");
        if (pageName() == wanted) break;
        g.must(json{{"cmd", "booster"}, {"type", std::string(enumName(kind))}}.dump());  // put it away again
      }
      continue;
    }
    // A page that follows a move: through the window where a piece there makes one (a crate
    // shown through it does not), else the page put away and any group tapped.
    const int moves = board(g) ? board(g)->moveLeft : 0;
    if (std::optional<std::pair<int, int>> cell = windowCell(g)) {
      g.ask(tapLine(cell->first, cell->second));
      settle(g);
    }
    if (board(g) && board(g)->moveLeft == moves) {
      if (pageOnShow()) press(g, "next");
      const std::optional<std::pair<int, int>> cell = groupCell(g);
      if (!cell) break;
      g.must(tapLine(cell->first, cell->second));
      settle(g);
    }
    g.must(R"({"cmd":"run","seconds":1})");
  }
  if (pageName() != wanted) g.failReach("the page " + wanted + " did not come (on show: \"" + pageName() + "\")");
}

// --- the screens

// A reach that does `first`, then presses these buttons in turn.
std::function<void(Game&)> then(std::function<void(Game&)> first, std::vector<std::string> presses) {
  return [first = std::move(first), presses = std::move(presses)](Game& g) {
    first(g);
    for (const std::string& name : presses) press(g, name);
  };
}

// The map as a player's run has it (a script's has no review prompt), back from a won level.
void playersMapAfterAWin(Game& g) {
  tc::Engine& e = g.engine();
  if (tc::GameObject* marker = e.find("ScriptedRun")) e.destroy(marker);
  g.must(R"({"cmd":"settings","set":{"counterShow":9}})");
  g.must(R"({"cmd":"run","seconds":0.05})");
  markLevelWonForReview(e);
  e.loadSceneNow("Map");
  settle(g);
}

std::vector<Screen> mapScreens() {
  return {
      {"menu",
       [](Game& g) {
         g.must(R"({"cmd":"settings","set":{"canvas":0}})");
         g.must(R"({"cmd":"scene","name":"Map"})");
       }},
      {"map with the day's reward", settle},
      {"map", map},
      {"map: Quit?",
       [](Game& g) {
         map(g);
         g.must(R"({"cmd":"key","name":"back"})");
       }},
      {"map: coin shop", then(map, {"Coins"})},
      {"map: lives, full", then(map, {"LifeBar"})},
      {"map: lives, two missing", then(
                                      [](Game& g) {
                                        g.must(R"({"cmd":"settings","set":{"string_life":3}})");
                                        g.must(R"({"cmd":"scene","name":"Map"})");
                                        map(g);
                                      },
                                      {"LifeBar"})},
      {"map: lucky spin", then(map, {"WheelButton"})},
      {"map: the day's reward reopened", then(map, {"DailyButton"})},
      {"map: level start popup", then(map, {"Level 1"})},
      {"map: pre-level booster shop", then(
                                          [](Game& g) {
                                            CoreData::instance->SaveOpendedLevel(10);
                                            g.must(R"({"cmd":"scene","name":"Map"})");
                                            map(g);
                                          },
                                          {"Level 10", "Slot1"})},
      {"map: leaderboard, signed out", then(map, {"LeaderboardButton"})},
      {"map: sign in", then(map, {"LeaderboardButton", "LoginButton"})},
      {"map: the day's reward comes due while the review prompt is up",
       [](Game& g) {
         playersMapAfterAWin(g);
         press(g, "Claim");  // today's reward
         press(g, "Close");
         g.must(R"({"cmd":"run","seconds":1})");
         g.must(R"({"cmd":"clock","advance":90000})");  // a day on: the next reward is due
       }},
      {"map: review prompt after a win",
       [](Game& g) {
         playersMapAfterAWin(g);
         map(g);
         g.must(R"({"cmd":"run","seconds":1})");
         if (!NReview::Instance || !NReview::Instance->mainPanel->activeInHierarchy()) g.failReach("no prompt");
       }},
  };
}

// Level 1 with none of the hammer, its button pressed: the hammer's shop.
void hammerShop(Game& g) {
  levelOne(g);
  Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 0);
  g.must(R"({"cmd":"press","path":"Canvas/BoosterBar/SingleBooster/Icon"})");
  settle(g);
}

std::vector<Screen> levelScreens() {
  const std::string win = R"({"cmd":"load","file":")" + kShellFixtures + R"(/one_tap_win.json","level":1,"seed":1})";
  const std::string lose = R"({"cmd":"load","file":")" + kDriverFixtures + R"(/walled_pair.json","seed":1})";
  const auto lost = [lose](Game& g) {
    level(g, lose);
    g.must(tapLine(1, 0));
    settle(g);
    g.must(R"({"cmd":"run","seconds":1})");
  };
  return {
      {"level: waiting for a tap", levelOne},
      {"level: paused", then(levelOne, {"SettingsButton"})},
      {"level: Leave?", then(levelOne, {"SettingsButton", "MapButton"})},
      {"level: booster shop", hammerShop},
      {"level: coin shop over the booster shop", then(hammerShop, {"BuyButton1"})},
      {"level: hammer armed",
       [](Game& g) {
         levelOne(g);
         g.must(R"({"cmd":"booster","type":"SINGLE_BREAKER","count":2})");
       }},
      {"level: free booster offer", [](Game& g) { level(g, R"({"cmd":"load","level":1,"seed":7,"offer":true})"); }},
      {"level: won",
       [win](Game& g) {
         level(g, win);
         g.must(tapLine(0, 0));
         settle(g);
         g.must(R"({"cmd":"run","seconds":5})");  // the stars, then the buttons
       }},
      {"level: lost", lost},
      {"level: lost, coin shop for more moves", then(lost, {"KeepButton"})},
  };
}

std::vector<Screen> pageScreens() {
  std::vector<Screen> out = {
      // The hammer's button with none owned opens its shop and the page on aiming it together.
      {"tutorial: level 7, the hammer's shop opened with its page",
       [](Game& g) {
         reachPage(g, *tutorial::find(7, 1));
         press(g, "next");
         Booster::SetCount(BOOSTER_TYPE::SINGLE_BREAKER, 0);
         g.must(R"({"cmd":"press","path":"Canvas/BoosterBar/SingleBooster/Icon"})");
       }},
      // The map page's window lets the five-moves slot through; with none owned it opens its shop.
      {"tutorial: level 10's map page, the five-moves shop",
       [](Game& g) {
         reachPage(g, *tutorial::find(10, 1, true));
         press(g, "Slot1");
       }},
      // The back key on a page of a level: the page goes, nothing opens under it.
      {"tutorial: level 7's page, the back key",
       [](Game& g) {
         reachPage(g, *tutorial::find(7, 1));
         g.must(R"({"cmd":"key","name":"back"})");
       }},
  };
  for (const HelpPage& page : tutorial::pages())
    out.push_back({"tutorial: " + tutorial::pageName(page.level, page.step, page.begin),
                   [&page](Game& g) { reachPage(g, page); }});
  return out;
}

std::vector<Screen> onlineScreens() {
  const auto signIn = [](Game& g) {
    map(g);
    press(g, "LeaderboardButton");
    press(g, "LoginButton");
    g.must(R"({"cmd":"type","text":"Crawler"})");
    press(g, "OkButton");
  };
  return {
      {"leaderboard, signed in", signIn, true},
      {"level start popup, signed in",
       [signIn](Game& g) {
         signIn(g);
         g.must(R"({"cmd":"key","name":"back"})");
         settle(g);
         press(g, "Level 1");
       },
       true},
  };
}

struct Case {
  const char* group;
  int w, h;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.group << " at " << c.w << "x" << c.h; }

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.group) + "_" + std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

class Crawl : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Crawl, EveryScreenHasAWayOnAndEveryPressDoesWhatItSays) {
  const Case c = GetParam();
  const std::string group = c.group;
  std::vector<Screen> screens;
  std::optional<std::string> server;
#ifdef TC_CRAWL_SERVER
  std::unique_ptr<tc::server::Server> live;
  const auto store = std::filesystem::temp_directory_path() / ("tc-crawl-store-" + std::to_string(::getpid()));
#endif
  if (group == "map") screens = mapScreens();
  if (group == "level") screens = levelScreens();
  if (group == "pages") screens = pageScreens();
  if (group == "online") {
#ifdef TC_CRAWL_SERVER
    std::filesystem::create_directories(store);
    tc::server::ServerConfig cfg;
    cfg.port = 0;
    cfg.db = (store / "board.db").string();
    cfg.threads = 2;
    cfg.accounts.registersPerMinute = 0;
    cfg.leaderboard.postsPerMinute = 0;
    cfg.logSink = [](std::string_view) {};
    live = std::make_unique<tc::server::Server>(cfg);
    live->start();
    server = "http://127.0.0.1:" + std::to_string(live->port()) + "/";
#else
    GTEST_SKIP() << "the server is not part of this build";
#endif
    screens = onlineScreens();
  }
  const crawler::Report report = crawler::crawl(screens, {c.w, c.h}, server);
  std::printf("Crawl of the %s screens at %dx%d:\n%s", c.group, c.w, c.h, report.text().c_str());
  EXPECT_EQ(report.problems(), 0) << report.text();
  EXPECT_EQ(report.screens.size(), screens.size());
#ifdef TC_CRAWL_SERVER
  if (live) live->stop();
  std::error_code ec;
  std::filesystem::remove_all(store, ec);
#endif
}

INSTANTIATE_TEST_SUITE_P(Screens, Crawl,
                         testing::Values(Case{"map", 450, 800}, Case{"map", 720, 1280}, Case{"map", 360, 640},
                                         Case{"map", 1280, 720}, Case{"level", 450, 800}, Case{"level", 720, 1280},
                                         Case{"level", 360, 640}, Case{"level", 1280, 720}, Case{"pages", 450, 800},
                                         Case{"pages", 720, 1280}, Case{"pages", 360, 640}, Case{"pages", 1280, 720},
                                         Case{"online", 450, 800}, Case{"online", 720, 1280}, Case{"online", 360, 640},
                                         Case{"online", 1280, 720}),
                         caseName);
