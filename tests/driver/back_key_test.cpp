// The back key and the quick tap through the driver, the way a player's keyboard and touchpad
// reach the game: the top-most popup first, pause in a level, a question before quitting.
#include <gtest/gtest.h>

#include <string>

#include "game_session.h"

using json = nlohmann::ordered_json;

namespace {

bool popupListed(const json& answer, const std::string& name) {
  for (const json& p : answer["popups"])
    if (p == name) return true;
  return false;
}

// The popups once every closing one has gone.
json popupsAfterBack(GameSession& game) {
  json a = game.must(R"({"cmd":"key","name":"back"})");
  EXPECT_EQ(a["quit"], false) << a.dump();
  game.must(R"({"cmd":"run","seconds":0.6})");
  return game.must(R"({"cmd":"ui"})");
}

// A cell whose plain piece has a neighbour of its colour on the right or below.
std::string groupCell(const json& state) {
  const int rows = state["rows"], cols = state["columns"];
  auto colour = [&](int i, int j) -> int {
    if (i >= rows || j >= cols) return -1;
    const json& c = state["cells"][static_cast<size_t>(i * cols + j)];
    if (!c["item"].is_string() || c["cage"] != "NONE" || !c["color"].is_number()) return -1;
    const std::string item = c["item"];
    if (item.find('_') != std::string::npos || item == "ITEM_COLORCONE") return -1;  // a special piece
    return c["color"];
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      if (int c = colour(i, j); c > 0 && (colour(i, j + 1) == c || colour(i + 1, j) == c))
        return "\"i\":" + std::to_string(i) + ",\"j\":" + std::to_string(j);
  return "";
}

}  // namespace

TEST(DriverBackKey, ClosesTheTopPopupOnTheMapAndAsksBeforeQuitting) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"settle"})");
  // The daily reward greets a new player; the back key puts it away first.
  ASSERT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "DailyLogin/Panel/Title"), "Daily Reward");
  EXPECT_EQ(popupsAfterBack(game)["popups"], json::array());
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "DailyLogin/Panel/Title"), "(none)");

  game.must(R"({"cmd":"press","name":"Level 1"})");
  game.must(R"({"cmd":"settle"})");
  ASSERT_TRUE(popupListed(game.must(R"({"cmd":"ui"})"), "LevelPopup(Clone)"));
  EXPECT_EQ(popupsAfterBack(game)["popups"], json::array()) << "the start popup closed, the game goes on";

  json ui = popupsAfterBack(game);
  ASSERT_TRUE(popupListed(ui, "QuitPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "QuitPopup(Clone)/Title"), "Quit?");
  EXPECT_EQ(popupsAfterBack(game)["popups"], json::array()) << "back on the question keeps the game";

  popupsAfterBack(game);
  game.must(R"({"cmd":"press","name":"StayButton"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  EXPECT_EQ(game.must(R"({"cmd":"ui"})")["popups"], json::array());

  popupsAfterBack(game);
  game.must(R"({"cmd":"press","name":"QuitButton"})");
  json bad = game.ask(R"({"cmd":"key","name":"home"})");
  EXPECT_EQ(bad["ok"], false);
  EXPECT_NE(bad["error"].get<std::string>().find("unknown key \"home\""), std::string::npos) << bad.dump();
  EXPECT_EQ(game.ask(R"({"cmd":"key"})")["ok"], false);
  EXPECT_EQ(game.must(R"({"cmd":"key","name":"back"})")["quit"], true) << "Quit ended the game";
}

TEST(DriverBackKey, InALevelPausesAndClosesThePauseThenAQuickTapClearsAGroup) {
  TempDataDir data;
  GameSession game(data.path);
  json level = game.must(R"({"cmd":"load","level":1,"seed":7})");
  json state = game.must(R"({"cmd":"settle","state":true})")["state"];
  ASSERT_EQ(state["state"], "WAITING_USER_SWAP");
  EXPECT_EQ(game.must(R"({"cmd":"ui"})")["popups"], json::array());

  json ui = popupsAfterBack(game);
  ASSERT_TRUE(popupListed(ui, "SettingsPopup(Clone)")) << "back in a level pauses: " << ui["popups"].dump();
  ui = popupsAfterBack(game);
  EXPECT_EQ(ui["scene"], "Play");
  EXPECT_FALSE(popupListed(ui, "SettingsPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(game.must(R"({"cmd":"state"})")["state"]["state"], "WAITING_USER_SWAP") << "the board plays on";
  EXPECT_EQ(game.ask(R"({"cmd":"tap","i":0,"j":0,"quick":1})")["ok"], false);

  const std::string cell = groupCell(state);
  ASSERT_FALSE(cell.empty());
  // Down and up before one frame: the group is cleared and the move is spent.
  game.must("{\"cmd\":\"tap\"," + cell + ",\"quick\":true}");
  json after = game.must(R"({"cmd":"settle"})")["state"];
  EXPECT_EQ(after["moveLeft"], state["moveLeft"].get<int>() - 1);
  EXPECT_GT(after["score"].get<int>(), state["score"].get<int>());
}

TEST(DriverBackKey, InALevelTheCoinPopupOverABoosterShopGoesFirstThenTheShopThenItPauses) {
  TempDataDir data;
  GameSession game(data.path);
  game.must(R"({"cmd":"load","level":1,"seed":7})");
  game.must(R"({"cmd":"settle"})");
  // A booster the player has none of opens its shop; with no coins, buying opens the coin popup.
  game.must(R"({"cmd":"press","path":"Canvas/BoosterBar/SingleBooster/Icon"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  game.must(R"({"cmd":"press","name":"BuyButton1"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  ASSERT_EQ(game.must(R"({"cmd":"ui"})")["popups"], json::array({"SingleBoosterPopup(Clone)", "ShopPopupMap(Clone)"}));

  EXPECT_EQ(popupsAfterBack(game)["popups"], json::array({"SingleBoosterPopup(Clone)"}));
  EXPECT_EQ(popupsAfterBack(game)["popups"], json::array());
  EXPECT_EQ(game.must(R"({"cmd":"state"})")["state"]["state"], "WAITING_USER_SWAP") << "the board plays on";
  EXPECT_TRUE(popupListed(popupsAfterBack(game), "SettingsPopup(Clone)"));
}
