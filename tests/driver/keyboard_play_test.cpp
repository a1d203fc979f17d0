// A game played with the keys alone, through the driver's key names: from the map to a level's
// start popup, the level played with the board's cursor and won, the win popup's way on pressed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game_session.h"

using json = nlohmann::ordered_json;

namespace {

json key(GameSession& game, const std::string& name) { return game.must(R"({"cmd":"key","name":")" + name + "\"}"); }

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Tab until the focus is on the button whose path ends with `tail`; false when it never is.
bool focusOn(GameSession& game, const std::string& tail) {
  for (int k = 0; k < 80; ++k) {
    const json a = key(game, "tab");
    if (a["focus"].is_string() && endsWith(a["focus"].get<std::string>(), tail)) return true;
  }
  return false;
}

bool anyPopup(const json& popups, const std::string& part) {
  for (const auto& p : popups)
    if (p.get<std::string>().find(part) != std::string::npos) return true;
  return false;
}

char colourAt(const json& s, int i, int j) {
  if (i < 0 || j < 0 || i >= s["rows"].get<int>() || j >= s["columns"].get<int>()) return '.';
  return s["grid"][static_cast<size_t>(i)].get<std::string>()[static_cast<size_t>(j)];
}

// The biggest group on the board, a target's colour first: a cell of it.
std::pair<int, int> bestGroup(const json& s) {
  const int rows = s["rows"], cols = s["columns"];
  std::vector<char> wanted;
  for (const auto& t : s["targets"])
    if (t["left"].get<int>() > 0 && t["color"].get<int>() > 0)
      wanted.push_back(static_cast<char>('0' + t["color"].get<int>()));
  std::vector<int> seen(static_cast<size_t>(rows * cols), 0);
  std::pair<int, int> best{-1, -1};
  int bestScore = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const char c = colourAt(s, i, j);
      if (c == '.' || seen[static_cast<size_t>(i * cols + j)]) continue;
      int size = 0;
      std::vector<std::pair<int, int>> todo{{i, j}};
      seen[static_cast<size_t>(i * cols + j)] = 1;
      while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        ++size;
        for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (colourAt(s, a + da, b + db) == c && !seen[static_cast<size_t>((a + da) * cols + b + db)]) {
            seen[static_cast<size_t>((a + da) * cols + b + db)] = 1;
            todo.push_back({a + da, b + db});
          }
      }
      if (size < 2) continue;
      const bool target = std::find(wanted.begin(), wanted.end(), c) != wanted.end();
      const int score = size + (target ? 100 : 0);
      if (score > bestScore) bestScore = score, best = {i, j};
    }
  return best;
}

}  // namespace

TEST(KeyboardPlay, ALevelStartedFromTheMapIsPlayedAndWonWithTheKeysAlone) {
  TempDataDir dir;
  // A seed on which this test's simple greedy player wins level 1 within its moves (it wins about
  // three games in five): what is tested is the keys, not the player.
  GameSession game(dir.path, kEvening, std::nullopt, std::nullopt, 1);
  game.must(R"({"cmd":"settle"})");
  // The daily reward greets a new player: its Close, reached with Tab.
  ASSERT_TRUE(focusOn(game, "DailyLogin/Panel/Close"));
  key(game, "return");
  game.must(R"({"cmd":"settle"})");
  ASSERT_TRUE(focusOn(game, "Levels/Level 1"));
  key(game, "space");
  json ui = game.must(R"({"cmd":"settle"})");
  ASSERT_TRUE(focusOn(game, "LevelPopup(Clone)/PlayButton"));
  json a = key(game, "return");
  game.must(R"({"cmd":"settle"})");
  ASSERT_EQ(game.must(R"({"cmd":"scene"})")["scene"], "Play");

  // On the board the arrows move its cursor and Return taps under it.
  a = key(game, "right");
  ASSERT_TRUE(a.contains("cursor")) << a.dump();
  int ci = a["cursor"]["i"], cj = a["cursor"]["j"];
  bool won = false;
  int moves = 0;
  for (int move = 0; move < 40 && !won; ++move) {
    const json s = game.must(R"({"cmd":"state","grid":true})")["state"];
    if (anyPopup(s["popups"], "Win")) {
      won = true;
      break;
    }
    ASSERT_EQ(s["state"], "WAITING_USER_SWAP") << s.dump();
    const auto [ti, tj] = bestGroup(s);
    ASSERT_GE(ti, 0) << s.dump();
    while (ci != ti || cj != tj) {
      const char* dirName = ci < ti ? "down" : ci > ti ? "up" : cj < tj ? "right" : "left";
      a = key(game, dirName);
      ASSERT_TRUE(a.contains("cursor")) << a.dump();
      ci = a["cursor"]["i"], cj = a["cursor"]["j"];
    }
    const int before = s["moveLeft"];
    key(game, "return");
    ++moves;
    const json after = game.must(R"({"cmd":"settle"})");
    if (anyPopup(after["state"]["popups"], "Win"))
      won = true;
    else
      ASSERT_LT(after["state"]["moveLeft"].get<int>(), before) << "the key tapped a group";
  }
  ASSERT_TRUE(won) << "level 1 won with the keys";
  EXPECT_GE(moves, 3) << "its targets take several moves";
  const json s = game.must(R"({"cmd":"state"})")["state"];
  for (const auto& t : s["targets"]) EXPECT_EQ(t["left"], 0) << s.dump();
}
