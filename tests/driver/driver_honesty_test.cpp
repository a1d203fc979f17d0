// The driver says ok only for what the game really did: a tap the board would drop (one made
// while the last move plays waits its turn and says so), a press on
// a popup still growing in or one that takes no click are refused with the reason, and settle
// does not stop on a board that only seems to wait.
#include <gtest/gtest.h>

#include <string>

#include "game_session.h"
#include "tc/engine.h"
#include "tc/ui.h"
#include "ui_build.h"

using json = nlohmann::ordered_json;

namespace {

const std::string kFixtures = TC_SOURCE_DIR "/tests/driver/fixtures";

// A cell whose plain piece has a neighbour of its colour on the right or below.
std::string groupCell(GameSession& game) {
  const json s = game.must(R"({"cmd":"state","grid":true})")["state"];
  const int rows = s["rows"], cols = s["columns"];
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const char c = s["grid"][static_cast<size_t>(i)].get<std::string>()[static_cast<size_t>(j)];
      if (c == '.') continue;
      const bool right =
          j + 1 < cols && s["grid"][static_cast<size_t>(i)].get<std::string>()[static_cast<size_t>(j + 1)] == c;
      const bool below =
          i + 1 < rows && s["grid"][static_cast<size_t>(i + 1)].get<std::string>()[static_cast<size_t>(j)] == c;
      if (right || below) return R"({"cmd":"tap","i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}";
    }
  return "";
}

std::string errorOf(const json& a) { return a.value("error", std::string("(no error: ") + a.dump() + ")"); }

}  // namespace

TEST(DriverHonesty, ATapTheBoardWouldDropIsRefusedWithWhatHoldsTheBoard) {
  TempDataDir dir;
  GameSession game(dir.path);
  // The README's example, as it was: a tap while the target notice still shows.
  // The level's own moves, whatever the tuning gives it.
  const int moves = game.must(R"({"cmd":"load","level":1,"seed":7})")["state"]["moveLeft"];
  json a = game.ask(R"({"cmd":"tap","i":4,"j":4})");
  EXPECT_EQ(a["ok"], false);
  EXPECT_NE(errorOf(a).find("OPENING_POPUP"), std::string::npos) << errorOf(a);
  EXPECT_EQ(game.must(R"({"cmd":"state"})")["state"]["moveLeft"], moves) << "nothing was played";

  game.must(R"({"cmd":"settle"})");
  const std::string tap = groupCell(game);
  ASSERT_FALSE(tap.empty());
  game.must(tap);
  // The first tap's move is still being played: the second waits its turn and says so.
  a = game.must(tap);
  EXPECT_EQ(a["queued"], true) << a.dump();
  const json s = game.must(R"({"cmd":"settle"})")["state"];
  EXPECT_EQ(s["moveLeft"].get<int>() - static_cast<int>(s.value("tapsDropped", json::array()).size()), moves - 2)
      << "each tap played or dropped with its reason: " << s.dump();

  game.must(R"({"cmd":"press","name":"SettingsButton"})");
  game.must(R"({"cmd":"settle"})");
  a = game.ask(groupCell(game));
  EXPECT_EQ(a["ok"], false);
  EXPECT_NE(errorOf(a).find("SettingsPopup(Clone)"), std::string::npos) << errorOf(a);
  game.must(R"({"cmd":"press","name":"ResumeButton"})");
  game.must(R"({"cmd":"settle"})");
  const int left = game.must(R"({"cmd":"state"})")["state"]["moveLeft"];
  game.must(groupCell(game));
  EXPECT_EQ(game.must(R"({"cmd":"settle"})")["state"]["moveLeft"], left - 1);
}

TEST(DriverHonesty, SettleWaitsThroughTheRecolourOfABoardWithoutAMove) {
  // Three mines over a red pair and a green piece: once the pair is cleared nothing can fall in,
  // and the one piece left is no move. The board recolours, finds no move possible and is lost.
  // The idle times put the tap at every phase of the hint's own search around the move.
  for (const char* idle : {"4.9", "5", "5.05", "6"}) {
    SCOPED_TRACE(idle);
    TempDataDir dir;
    GameSession game(dir.path);
    game.must(R"({"cmd":"load","file":")" + kFixtures + R"(/walled_pair.json","seed":1})");
    game.must(R"({"cmd":"settle"})");
    game.must(std::string(R"({"cmd":"run","seconds":)") + idle + "}");
    game.must(R"({"cmd":"tap","i":1,"j":0})");
    const json s = game.must(R"({"cmd":"settle"})")["state"];
    EXPECT_NE(s["state"], "WAITING_USER_SWAP") << "settle stopped on a board without a move: " << s.dump();
    EXPECT_EQ(s["popups"], json::array({"LosePopup(Clone)"}));
  }
}

TEST(DriverHonesty, APressWaitsForItsPopupToGrowInAndMustBeTakenAsAClick) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"seed":7})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"SettingsButton"})");
  // The frame after the pause opened: its switch is still on its way in.
  json a = game.ask(R"({"cmd":"press","name":"MusicButton"})");
  EXPECT_EQ(a["ok"], false);
  EXPECT_NE(errorOf(a).find("still opening"), std::string::npos) << errorOf(a);
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(buttonOf(ui, "MusicButton")["interactable"], false) << "a growing popup's buttons take no press";
  EXPECT_EQ(buttonOf(ui, "MusicButton")["text"], "Music: On") << "the refused press changed nothing";
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","name":"MusicButton"})");
  EXPECT_EQ(buttonOf(game.must(R"({"cmd":"ui"})"), "MusicButton")["text"], "Music: Off");

  // A button that slips away under the finger: pressed, but the release lands elsewhere.
  tc::Engine& e = game.engine();
  tc::GameObject* canvas = e.find("Canvas");
  ASSERT_TRUE(canvas);
  tc::Button* slippery = ui_build::button(*canvas, "Slippery", "Slip", {0, 0}, {200, 80}, "UI/button_blue", 30);
  int clicks = 0;
  slippery->addListener([&clicks] { ++clicks; });
  slippery->onPressed.push_back([slippery] { slippery->transform().setLocalPosition({0, 400, 0}); });
  a = game.ask(R"({"cmd":"press","name":"Slippery"})");
  EXPECT_EQ(a["ok"], false);
  EXPECT_NE(errorOf(a).find("took no click"), std::string::npos) << errorOf(a);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(slippery->onClick.size(), 1u) << "the driver's watch on the press is gone again";
}
