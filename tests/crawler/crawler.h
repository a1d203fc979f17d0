#pragma once
// A crawler that looks for dead ends the way a player meets them: from a screen reached as a
// player reaches it, it presses every button there is and the back key, each from the same
// start, through the driver, and judges what each did.
//
// It fails a screen where
//  - a press answers ok and nothing changes (what the screen shows, the stored settings and
//    player data, the board, an address opened),
//  - a press takes no click (the release lands elsewhere),
//  - a popup's or page's button is covered by something other than a popup opened over it (a
//    tutorial page may cover only the popup it teaches),
//  - nothing at all leads anywhere: no press changes anything and neither does the back key.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_session.h"
#include "tc/engine.h"

namespace crawler {

using json = nlohmann::ordered_json;

// A game started as the program starts it, on a fresh data folder, driven one line at a time.
class Game {
 public:
  Game(std::pair<int, int> windowSize, const std::optional<std::string>& server);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  json ask(const std::string& line) { return session_->ask(line); }
  // Asks and records a failure of the reach when it is refused.
  json must(const std::string& line);
  // Until the screen stands still: `settle`, then the popups it leaves growing in (a level's end
  // popup) at rest too.
  void settle();
  tc::Engine& engine() { return session_->engine(); }
  // Addresses the game opened (the store page, the support mail).
  const std::vector<std::string>& opened() const { return opened_; }
  // Why reaching the screen went wrong, or empty.
  const std::string& reachError() const { return reachError_; }
  void failReach(const std::string& why) {
    if (reachError_.empty()) reachError_ = why;
  }

 private:
  TempDataDir dir_;
  std::unique_ptr<GameSession> session_;
  std::vector<std::string> opened_;
  std::string reachError_;
};

// A screen a player can reach, and how: from a fresh game to the screen, settled.
struct Screen {
  std::string name;
  std::function<void(Game&)> reach;
  bool online = false;  // needs the leaderboard server
};

// What one press (or the back key) did.
struct Press {
  std::string what;    // the button's path, or "back"
  std::string answer;  // "changed", "nothing", "refused: …"
  std::vector<std::string> changes;
};

struct ScreenReport {
  std::string name;
  int buttons = 0;  // buttons listed on the screen
  int pressed = 0;  // presses taken
  int ways = 0;     // presses (and the back key) that led somewhere
  std::vector<Press> presses;
  std::vector<std::string> problems;
};

struct Report {
  std::vector<ScreenReport> screens;
  int problems() const;
  std::string text() const;
};

// Crawls `screens` at one window size; `server` is the leaderboard's base address for the
// screens that need it (they are skipped without one).
Report crawl(const std::vector<Screen>& screens, std::pair<int, int> windowSize,
             const std::optional<std::string>& server);

}  // namespace crawler
