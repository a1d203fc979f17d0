#pragma once
// Every screen of the game, opened the way a player reaches it, in a game built as the program
// builds it (its scenes, prefabs and services) with a screen of a chosen size. The layout tests
// check each one headless; the text showcase takes pictures of some in a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tc/engine.h"

namespace layout {

// The window sizes a player may have; headless, the screen is the 9:16 view such a window shows.
struct WindowSize {
  int w, h;
  std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
const std::vector<WindowSize>& windowSizes();

class Session {
 public:
  // A new player's data in `dataDir` (emptied first). Headless: the screen is the view a window
  // of `size` would show; otherwise the caller opens the window and sets `step`. A scripted run
  // opens on the map and shows no tutorial pages, as the driver's runs do; otherwise the game
  // opens on its menu and teaches level 1, as for a new player.
  Session(const std::string& dataDir, WindowSize size, bool headless, bool scripted = true);
  ~Session();
  tc::Engine& engine() { return *engine_; }
  std::function<void()> step;  // one frame
  void run(float seconds);

  void menu();  // the game's opening screen
  // The map with its top bar, the greeting daily reward put away; `coins` owned.
  void map(int coins = 10000, int lives = 5);
  void level(int number);  // a level in play, its target popup gone
  void press(const std::string& buttonName);
  void back();
  void openPopup(const std::string& resourcePath);

 private:
  void prepare();
  std::unique_ptr<tc::Engine> engine_;
  bool scripted_ = true;
};

struct Screen {
  std::string name;
  std::function<void(Session&)> open;
  bool scripted = true;  // false: as a new player meets it (the menu, the tutorial pages)
};
const std::vector<Screen>& screens();

}  // namespace layout
