// Taps made while the board still plays the last move are kept for its next turn, each looked at
// again when its turn comes: none vanishes, and none spends a move on a group that has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game_session.h"
#include "item_grid.h"

using json = nlohmann::ordered_json;

namespace {

char colourAt(const json& s, int i, int j) {
  const int rows = s["rows"], cols = s["columns"];
  if (i < 0 || j < 0 || i >= rows || j >= cols) return '.';
  return s["grid"][static_cast<size_t>(i)].get<std::string>()[static_cast<size_t>(j)];
}

// A cell whose plain piece has a neighbour of its colour (grouped), or one with none (lone).
std::string cellTap(GameSession& game, bool grouped) {
  const json s = game.must(R"({"cmd":"state","grid":true})")["state"];
  const int rows = s["rows"], cols = s["columns"];
  for (int i = rows - 1; i >= 0; --i)
    for (int j = 0; j < cols; ++j) {
      const char c = colourAt(s, i, j);
      if (c == '.') continue;
      const bool paired = colourAt(s, i, j + 1) == c || colourAt(s, i + 1, j) == c || colourAt(s, i, j - 1) == c ||
                          colourAt(s, i - 1, j) == c;
      if (paired == grouped)
        return R"({"cmd":"tap","quick":true,"i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}";
    }
  return "";
}

int movesLeft(GameSession& game) { return game.must(R"({"cmd":"state"})")["state"]["moveLeft"]; }

// A cell of a group of two or more on the board as it shows now, in a group holding none of the
// cells tapped before (a player aims at a group not yet hit).
std::string freshGroupTap(GameSession& game, std::vector<std::pair<int, int>>& tapped) {
  const json s = game.must(R"({"cmd":"state","grid":true})")["state"];
  const int rows = s["rows"], cols = s["columns"];
  std::vector<int> seen(static_cast<size_t>(rows * cols), 0);
  for (int i = rows - 1; i >= 0; --i)
    for (int j = 0; j < cols; ++j) {
      const char c = colourAt(s, i, j);
      if (c == '.' || seen[static_cast<size_t>(i * cols + j)]) continue;
      std::vector<std::pair<int, int>> group, todo{{i, j}};
      seen[static_cast<size_t>(i * cols + j)] = 1;
      while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        group.push_back({a, b});
        for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (colourAt(s, a + da, b + db) == c && !seen[static_cast<size_t>((a + da) * cols + b + db)]) {
            seen[static_cast<size_t>((a + da) * cols + b + db)] = 1;
            todo.push_back({a + da, b + db});
          }
      }
      if (group.size() < 2) continue;
      bool hit = false;
      for (const auto& cell : group) hit = hit || std::find(tapped.begin(), tapped.end(), cell) != tapped.end();
      if (hit) continue;
      tapped.push_back({i, j});
      return R"({"cmd":"tap","quick":true,"i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}";
    }
  return "";
}

}  // namespace

TEST(TapsAhead, TenQuickTapsOnGroupsSpendTenMoves) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":3,"seed":11})");
  game.must(R"({"cmd":"settle"})");
  const int before = movesLeft(game);
  int queued = 0;
  std::vector<std::pair<int, int>> tapped;
  // A quick player: a tap every 0.3 s, each on a group not yet hit as the board shows it then.
  for (int k = 0; k < 10; ++k) {
    const std::string tap = freshGroupTap(game, tapped);
    ASSERT_FALSE(tap.empty());
    const json a = game.must(tap);
    queued += a.value("queued", false) ? 1 : 0;
    game.must(R"({"cmd":"run","seconds":0.3})");
  }
  const json settled = game.must(R"({"cmd":"settle"})")["state"];
  EXPECT_GT(queued, 5) << "most taps came while the board was still playing";
  // Every tap is played or dropped with its reason (a group an earlier cascade swept away).
  const int spent = before - settled["moveLeft"].get<int>();
  const json dropped = settled.value("tapsDropped", json::array());
  EXPECT_EQ(spent + static_cast<int>(dropped.size()), 10) << settled.dump();
  EXPECT_GE(spent, 9) << settled.dump();
  for (const json& d : dropped) EXPECT_NE(d["why"].get<std::string>().find("piece tapped"), std::string::npos) << d;
}

TEST(TapsAhead, ATapWhoseGroupHasGoneOrBeyondTheQueueIsDroppedWithTheReason) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":3,"seed":11})");
  game.must(R"({"cmd":"settle"})");
  const int before = movesLeft(game);
  game.must(cellTap(game, true));
  // Aimed at a lone piece: when its turn comes there is no group there, and no move is spent.
  const json lone = game.must(cellTap(game, false));
  EXPECT_EQ(lone["queued"], true) << lone.dump();
  json s = game.must(R"({"cmd":"settle"})")["state"];
  EXPECT_EQ(before - s["moveLeft"].get<int>(), 1) << s.dump();
  ASSERT_TRUE(s.contains("tapsDropped")) << s.dump();
  EXPECT_NE(s["tapsDropped"].back()["why"].get<std::string>().find("in no group"), std::string::npos) << s.dump();

  // Beyond the few a board keeps, a tap is refused at once, not silently lost.
  game.must(cellTap(game, true));
  json last;
  for (size_t k = 0; k < itemGrid::kTapsAhead + 1; ++k) last = game.ask(cellTap(game, true));
  EXPECT_EQ(last["ok"], false) << last.dump();
  EXPECT_NE(last.value("error", std::string()).find("taps waiting"), std::string::npos) << last.dump();
}
