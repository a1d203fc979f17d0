// The keyboard in a real window: key events through SDL's queue and the window's own event
// handling, from the menu to a won level with no pointer at all. With TC_KEYBOARD_SHOTS set to a
// folder, the focus ring is saved there on the menu, the map, a popup and the board
// (TC_KEYBOARD_SIZE=WxH picks the window, 450x800 by default).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "board_cursor.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "showcase_window.h"
#include "tc/engine.h"
#include "tc/ui.h"

// A real X display brings in client libraries that SDL loads and unloads again, whose kept
// buffers the leak checker can no longer name (as in the window icon test); the game's own code is
// leak-checked in the headless and dummy-driver tests.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

struct KeyboardWindow {
  ShowcaseGame game;
  ShowcaseWindow win;
  std::string shots, size;

  KeyboardWindow(const std::filesystem::path& data, int w, int h, std::string shotDir)
      : game(data, 7, w, h),
        win(game.ok() ? game.window(shotDir) : ShowcaseWindow{*game.engine, *game.sdl, {}}),
        shots(std::move(shotDir)),
        size(std::to_string(w) + "x" + std::to_string(h)) {}

  tc::Engine& e() { return *game.engine; }

  // A key pressed and let go, as the window gets it from the keyboard.
  void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = k;
    ev.key.keysym.mod = mod;
    ev.key.windowID = SDL_GetWindowID(game.sdl->window());
    SDL_PushEvent(&ev);
    ev.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    SDL_PushEvent(&ev);
    step();
  }
  // One frame of the game with the window's events; drawn only for a picture (drawing in
  // software is what takes the time).
  void step() {
    game.sdl->pumpEvents();
    e().frame(ShowcaseWindow::kFrame);
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += ShowcaseWindow::kFrame) step();
  }
  std::string focusedName() {
    tc::Button* b = e().focus().focused();
    return b ? b->gameObject()->name : "";
  }
  // Tab until the button of that name has the focus.
  bool tabTo(const std::string& name) {
    for (int k = 0; k < 80; ++k) {
      key(SDLK_TAB);
      if (focusedName() == name) return true;
    }
    return false;
  }
  void shot(const std::string& name) {
    if (!shots.empty()) win.frame(name + "-" + size);
  }
  itemGrid* board() {
    tc::GameObject* go = e().find("Board");
    return go ? go->getComponent<itemGrid>() : nullptr;
  }
};

// The biggest group's cell, or (-1, -1).
std::pair<int, int> biggestGroup(itemGrid& g) {
  std::pair<int, int> best{-1, -1};
  size_t most = 1;
  for (int i = 0; i < g.rows(); ++i)
    for (int j = 0; j < g.columns(); ++j)
      if (auto group = g.FindMatchesAt(i, j, FIND_DIRECTION::NONE, 2); group && group->size() > most) {
        most = group->size();
        best = {i, j};
      }
  return best;
}

}  // namespace

TEST(KeyboardWindow, FromTheMenuToAWonLevelWithKeyEventsAlone) {
  const char* shotEnv = std::getenv("TC_KEYBOARD_SHOTS");
  int w = 450, h = 800;
  if (const char* s = std::getenv("TC_KEYBOARD_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
  const auto data = std::filesystem::temp_directory_path() / ("tc-keyboard-" + std::to_string(::getpid()));
  KeyboardWindow k(data, w, h, shotEnv ? shotEnv : "");
  if (!k.game.ok()) GTEST_SKIP() << "no display";
  tc::Engine& e = k.e();
  e.loadSceneNow("Map");
  k.run(1.0f);

  ASSERT_TRUE(k.tabTo("MenuPlayButton")) << "the menu's Play takes the focus";
  k.shot("menu");
  k.key(SDLK_RETURN);
  k.run(1.2f);
  // The daily reward greets a new player: the focus is in it at once, and Escape puts it away.
  k.key(SDLK_DOWN);
  k.shot("popup");
  k.key(SDLK_ESCAPE);
  k.run(1.0f);
  ASSERT_TRUE(k.tabTo("Level 1"));
  k.shot("map");
  k.key(SDLK_SPACE);
  k.run(1.0f);
  ASSERT_TRUE(k.tabTo("PlayButton")) << "the start popup's Play";
  k.key(SDLK_RETURN);
  k.run(3.0f);
  itemGrid* g = k.board();
  ASSERT_TRUE(g) << "the level opened";
  // The level's first page of help, if any, is put away with the keys too.
  for (int tries = 0; tries < 5 && !g->AcceptsTouches(); ++tries) {
    k.key(SDLK_RETURN);
    k.run(1.0f);
  }
  ASSERT_TRUE(g->AcceptsTouches());

  auto* cursor = g->gameObject()->getComponent<BoardCursor>();
  ASSERT_TRUE(cursor);
  bool shotBoard = false;
  for (int move = 0; move < 40 && !g->Won(); ++move) {
    if (!g->AcceptsTouches()) {
      k.run(0.5f);
      continue;
    }
    const auto [ti, tj] = biggestGroup(*g);
    ASSERT_GE(ti, 0);
    for (int guard = 0; guard < 40 && (cursor->i != ti || cursor->j != tj); ++guard)
      k.key(cursor->i < ti ? SDLK_DOWN : cursor->i > ti ? SDLK_UP : cursor->j < tj ? SDLK_RIGHT : SDLK_LEFT);
    ASSERT_EQ(cursor->i, ti);
    ASSERT_EQ(cursor->j, tj);
    if (!shotBoard) {
      k.shot("board");
      shotBoard = true;
    }
    const int before = g->score;
    k.key(SDLK_RETURN);
    k.run(1.2f);
    // (A special piece fires without spending a move; it scores all the same.)
    EXPECT_TRUE(g->score > before || g->Won()) << "Return tapped the group under the cursor";
  }
  EXPECT_TRUE(g->Won()) << "level 1 won with the keys";
  std::filesystem::remove_all(data);
}
