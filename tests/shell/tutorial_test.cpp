#include <gtest/gtest.h>

#include "game_session.h"
#include "tc/draw_list.h"

using nlohmann::json;

TEST(DebugMask, Draws) {
  TempDataDir dir;
  GameSession game(dir.path);
  game.must(R"({"cmd":"load","level":1,"tutorial":true})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"run","seconds":0.2})");
  tc::DrawList list;
  game.engine().buildDrawList(list);
  int k = 0;
  for (auto& c : list.commands) {
    ++k;
    if (c.source && (c.source->name.rfind("Mask", 0) == 0 || c.source->name == "Card" || k % 40 == 0))
      std::printf("%d %s verts %zu tex %d a %f pos %f %f\n", k, c.source->name.c_str(), c.vertices.size(), c.texture != nullptr,
                  c.vertices.empty() ? -1.f : c.vertices[0].color.a, c.vertices.empty() ? 0 : c.vertices[0].pos.x, c.vertices.empty() ? 0 : c.vertices[0].pos.y);
  }
}
