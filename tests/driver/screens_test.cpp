// Every screen through the driver, in process: the map, its popups, a level played to its win
// and back, presses that a popup in front takes, the wall clock and the settings store.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game_session.h"

using json = nlohmann::ordered_json;

namespace {

// The cell of the biggest group of plain pieces, a colour the targets still ask for first, or of
// a special piece when no group stands.
std::string biggestGroupTap(const json& state) {
  std::set<int> wanted;
  for (const json& t : state["targets"])
    if (t["type"] == "ITEM" && t["left"].get<int>() > 0) wanted.insert(t["color"].get<int>());
  static const std::set<std::string> plain = {"BlueBox", "GreenBox", "ORANGEBOX", "PURPLEBOX", "REDBOX", "YELLOWBOX"};
  const int rows = state["rows"], cols = state["columns"];
  auto cell = [&](int i, int j) -> const json& { return state["cells"][static_cast<size_t>(i * cols + j)]; };
  auto colour = [&](int i, int j) -> int {
    const json& c = cell(i, j);
    if (c["item"].is_null() || c["cage"] != "NONE" || !plain.count(c["item"].get<std::string>())) return 0;
    return c["color"];
  };
  std::vector<int> seen(static_cast<size_t>(rows * cols), 0);
  int bestSize = 1, bestI = -1, bestJ = -1;
  const int cells = rows * cols;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int c = colour(i, j);
      if (c == 0 || seen[static_cast<size_t>(i * cols + j)]) continue;
      std::vector<std::pair<int, int>> todo{{i, j}};
      seen[static_cast<size_t>(i * cols + j)] = 1;
      int size = 0;
      while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        ++size;
        const int next[4][2] = {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}};
        for (auto& n : next)
          if (n[0] >= 0 && n[0] < rows && n[1] >= 0 && n[1] < cols && !seen[static_cast<size_t>(n[0] * cols + n[1])] &&
              colour(n[0], n[1]) == c) {
            seen[static_cast<size_t>(n[0] * cols + n[1])] = 1;
            todo.push_back({n[0], n[1]});
          }
      }
      if (size < 2) continue;
      if (wanted.count(c)) size += cells;  // any group of a wanted colour beats the others
      if (size > bestSize) bestSize = size, bestI = i, bestJ = j;
    }
  if (bestI < 0)
    for (const json& c : state["cells"])
      if (c["item"].is_string() && c["cage"] == "NONE" && !plain.count(c["item"].get<std::string>()) &&
          (c["item"].get<std::string>().find('_') != std::string::npos || c["item"] == "ITEM_COLORCONE"))
        return "{\"cmd\":\"tap\",\"i\":" + std::to_string(c["i"].get<int>()) +
               ",\"j\":" + std::to_string(c["j"].get<int>()) + "}";
  if (bestI < 0) return "";
  return "{\"cmd\":\"tap\",\"i\":" + std::to_string(bestI) + ",\"j\":" + std::to_string(bestJ) + "}";
}

}  // namespace

TEST(DriverScreens, FromTheMapThroughALevelWonAndBackToTheNextLevelsPopup) {
  TempDataDir data;
  GameSession game(data.path);

  // The first scene is the one the windowed game opens, with a new player's map.
  EXPECT_EQ(game.must(R"({"cmd":"scene"})")["scene"], "Map");
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Map");
  EXPECT_EQ(ui["popups"], json::array());
  ASSERT_FALSE(buttonOf(ui, "Level 1").is_null());
  EXPECT_EQ(buttonOf(ui, "Level 1")["path"], "Canvas/MapClip/ScrollView/ScrollContent/Levels/Level 1");
  EXPECT_EQ(buttonOf(ui, "Level 1")["text"], "1");
  EXPECT_EQ(textOf(ui, "LifeBar/Heart/LifeText"), "5");

  // The level button opens the start popup of level 1.
  EXPECT_EQ(game.must(R"({"cmd":"press","name":"Level 1"})")["hit"],
            "Canvas/MapClip/ScrollView/ScrollContent/Levels/Level 1");
  EXPECT_EQ(game.must(R"({"cmd":"settle"})")["timeout"], false);
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_TRUE(hasPopup(ui, "LevelPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "LevelPopup(Clone)/Title"), "Level 1");
  ASSERT_FALSE(buttonOf(ui, "PlayButton").is_null());
  EXPECT_EQ(buttonOf(ui, "PlayButton")["text"], "Play");

  // Play spends a life and fades into the level.
  EXPECT_EQ(game.must(R"({"cmd":"press","path":"Canvas/LevelPopup(Clone)/PlayButton"})")["hit"],
            "Canvas/LevelPopup(Clone)/PlayButton");
  json settled = game.must(R"({"cmd":"settle","state":true})");
  EXPECT_EQ(settled["scene"], "Play");
  ASSERT_TRUE(settled.contains("state"));
  EXPECT_EQ(settled["state"]["state"], "WAITING_USER_SWAP");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Play");
  EXPECT_EQ(textOf(ui, "/ScoreText"), "0");

  // Taps on the biggest group until the win popup opens.
  json state = settled["state"];
  for (int taps = 0; taps < 60; ++taps) {
    bool won = false;
    for (const auto& p : state["popups"]) won = won || p == "WinPopup(Clone)";
    if (won) break;
    ASSERT_GT(state["moveLeft"].get<int>(), 0)
        << "level 1 lost: " << state["state"] << state["popups"].dump() << state["targets"].dump();
    const std::string tap = biggestGroupTap(state);
    ASSERT_FALSE(tap.empty()) << "nothing to tap";
    game.must(tap);
    state = game.must(R"({"cmd":"settle","state":true})")["state"];
  }
  game.must(R"({"cmd":"run","seconds":0.5})");  // the popup has grown in
  ui = game.must(R"({"cmd":"ui"})");
  ASSERT_TRUE(hasPopup(ui, "WinPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "WinPopup(Clone)/LevelText"), "Level 1");
  // The buttons come after the star show; until then Next is not there to press.
  EXPECT_TRUE(buttonOf(ui, "NextButton").is_null());
  json early = game.ask(R"({"cmd":"press","name":"NextButton"})");
  EXPECT_EQ(early["ok"], false);
  EXPECT_NE(early["error"].get<std::string>().find("no active button named \"NextButton\""), std::string::npos)
      << early.dump();
  game.must(R"({"cmd":"run","seconds":5})");
  ui = game.must(R"({"cmd":"ui"})");
  ASSERT_FALSE(buttonOf(ui, "NextButton").is_null());
  EXPECT_EQ(buttonOf(ui, "NextButton")["text"], "Next");

  // Next goes back to the map, which opens the start popup of level 2 by itself.
  game.must(R"({"cmd":"press","name":"NextButton"})");
  settled = game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(settled["scene"], "Map");
  EXPECT_EQ(settled["timeout"], false);
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Map");
  EXPECT_TRUE(hasPopup(ui, "LevelPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "LevelPopup(Clone)/Title"), "Level 2");
  EXPECT_EQ(textOf(ui, "LifeBar/Heart/LifeText"), "5") << "the win gave the life back";
  EXPECT_EQ(game.must(R"({"cmd":"player"})")["player"]["opened_level"], 2);
}

TEST(DriverScreens, BadLinesAnswerAClearErrorAndChangeNothing) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"press","name":"Level 1"})");
  game.must(R"({"cmd":"settle"})");
  const json before = game.must(R"({"cmd":"ui"})");
  const json clockBefore = game.must(R"({"cmd":"clock"})");
  const int64_t frameBefore = game.engine().time().frameCount;

  struct Case {
    std::string line, errorHas;
  };
  const std::vector<Case> cases = {
      {R"({"cmd":"scene","name":"Shop"})", "there is no scene named \"Shop\"; the scenes are \"Map\", \"Play\""},
      {R"({"cmd":"scene","name":7})", "\"name\" must be a scene's name"},
      {R"({"cmd":"press","name":"NoSuchButton"})", "no active button named \"NoSuchButton\""},
      {R"({"cmd":"press","path":"Canvas/TopBar"})", "no active button at \"Canvas/TopBar\""},
      {R"({"cmd":"press"})", "press needs \"path\" or \"name\""},
      {R"({"cmd":"press","name":"Coins","path":"Canvas/TopBar/Coins"})", "press needs \"path\" or \"name\""},
      // Behind the start popup's dimming layer: a player's tap there would not reach it.
      {R"({"cmd":"press","name":"Coins"})",
       "the button \"Canvas/TopBar/Coins\" is covered by \"Canvas/PopupBackground\""},
      // Far up the map, outside the screen.
      {R"({"cmd":"press","name":"Level 40"})", "is off screen"},
      {R"({"cmd":"clock","advance":-1})", "the clock can not go backwards"},
      {R"({"cmd":"clock","set":1000})", "the clock can not go backwards: it reads"},
      {R"({"cmd":"clock","advance":"soon"})", "\"advance\" must be a number of seconds"},
      {R"({"cmd":"clock","advance":1,"set":2})", "not both"},
      {R"({"cmd":"settings","set":{"string_life":"many"}})", "holds a number, not a text"},
      {R"({"cmd":"settings","set":[1]})", "must be an object"},
      {R"({"cmd":"settle","max":-1})", "\"max\" must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const json a = game.ask(c.line);
    EXPECT_EQ(a["ok"], false) << a.dump();
    EXPECT_NE(a["error"].get<std::string>().find(c.errorHas), std::string::npos) << a["error"];
  }
  EXPECT_EQ(game.ask(R"({"cmd":"press","name":"Coins"})")["hit"], "Canvas/PopupBackground");
  EXPECT_EQ(game.engine().time().frameCount, frameBefore) << "a refused line runs no frame";
  EXPECT_EQ(game.must(R"({"cmd":"ui"})"), before);
  EXPECT_EQ(game.must(R"({"cmd":"clock"})"), clockBefore);
  EXPECT_EQ(game.must(R"({"cmd":"settings"})")["settings"]["string_life"], 5);

  // The session goes on: the popup closes, and the same press now reaches the coin shop.
  game.must(R"({"cmd":"press","path":"Canvas/LevelPopup(Clone)/CloseButton"})");
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(game.must(R"({"cmd":"ui"})")["popups"], json::array());
  // Once the map is free, a new player's daily reward is offered; it is put away first.
  EXPECT_EQ(game.ask(R"({"cmd":"press","name":"Coins"})")["hit"], "Canvas/DailyLogin/Dim");
  game.must(R"({"cmd":"press","path":"Canvas/DailyLogin/Panel/Close"})");
  game.must(R"({"cmd":"settle"})");
  EXPECT_EQ(game.must(R"({"cmd":"press","name":"Coins"})")["hit"], "Canvas/TopBar/Coins");
  game.must(R"({"cmd":"settle"})");
  EXPECT_TRUE(hasPopup(game.must(R"({"cmd":"ui"})"), "ShopPopupMap(Clone)"));
}

TEST(DriverScreens, TheScoreTextShowsTheCountUpAndEndsOnTheScore) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"load","level":1,"seed":11})");
  json state = game.must(R"({"cmd":"settle","state":true})")["state"];
  game.must(biggestGroupTap(state));
  // The score counts up from 0 once the pieces are gone, over half a second.
  std::set<std::string> shown;
  for (int k = 0; k < 90; ++k) {
    shown.insert(textOf(game.must(R"({"cmd":"ui"})"), "/ScoreText"));
    game.must(R"({"cmd":"run","seconds":0.0166})");
  }
  state = game.must(R"({"cmd":"state"})")["state"];
  ASSERT_GT(state["score"].get<int>(), 0);
  const std::string final = std::to_string(state["score"].get<int>());
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "/ScoreText"), final);
  EXPECT_TRUE(shown.count("0"));
  EXPECT_TRUE(shown.count(final));
  EXPECT_GT(shown.size(), 3u) << "the texts in between the count-up were seen";
}

TEST(DriverScreens, AClockAdvanceIsSeenByTheLivesAndTheSettingsStoreTakesItsTypes) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"press","name":"Level 1"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"PlayButton"})");
  EXPECT_EQ(game.must(R"({"cmd":"settle"})")["scene"], "Play");

  // Ten minutes in the level, then back to the map: the bar catches up from the wall clock.
  EXPECT_EQ(game.must(R"({"cmd":"clock","advance":600})")["unixMs"], kEvening + 600'000);
  EXPECT_EQ(game.must(R"({"cmd":"scene","name":"Map"})")["scene"], "Map");
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "LifeBar/Heart/LifeText"), "4");
  const std::string timer = textOf(ui, "LifeBar/TimerText");
  EXPECT_TRUE(timer == "10:00" || timer == "09:59") << timer << " (20 minutes a life, 10 of them gone)";

  // Set to a later time: the pinned clock reads exactly that.
  EXPECT_EQ(game.must("{\"cmd\":\"clock\",\"set\":" + std::to_string(kEvening + 3'600'000) + "}")["unixMs"],
            kEvening + 3'600'000);

  // A key keeps the type it was stored with; new keys take the value's type; null removes.
  game.must(R"({"cmd":"settings","set":{"string_timer":30.5,"string_life":2}})");
  json s = game.must(R"({"cmd":"settings","set":{"string_timer":90,"new_int":3,"new_float":0.25,"new_text":"hi"}})");
  EXPECT_TRUE(s["settings"]["string_timer"].is_number_float());
  EXPECT_DOUBLE_EQ(s["settings"]["string_timer"].get<double>(), 90);
  EXPECT_EQ(s["settings"]["string_life"], 2);
  EXPECT_TRUE(s["settings"]["new_int"].is_number_integer());
  EXPECT_TRUE(s["settings"]["new_float"].is_number_float());
  EXPECT_EQ(s["settings"]["new_text"], "hi");
  EXPECT_FLOAT_EQ(game.engine().settings().getFloat("string_timer"), 90.f);
  json refused = game.ask(R"({"cmd":"settings","set":{"another":1,"string_life":2.5}})");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_FALSE(game.engine().settings().hasKey("another")) << "a refused line writes none of its keys";
  s = game.must(R"({"cmd":"settings","set":{"new_text":null}})");
  EXPECT_FALSE(s["settings"].contains("new_text"));
  EXPECT_TRUE(std::filesystem::exists(data.path / "settings.json")) << "written like any other save";
}
