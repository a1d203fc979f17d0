// The lives follow the wall clock across a restart whichever way the game starts: through the
// main menu, straight on the map, straight in a level, or a driver that loads a level and ends
// there. Each case spends a life, closes the game, starts it again later by one path and reads
// the lives; a path that loses the time the game was closed (or writes back full lives it never
// read) shows other numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app.h"
#include "game_session.h"
#include "json_driver.h"
#include "life_state.h"
#include "tc/engine.h"

namespace {

enum class Path { Menu, Map, Level, DriverLoad };

const char* name(Path p) {
  switch (p) {
    case Path::Menu:
      return "menu";
    case Path::Map:
      return "map";
    case Path::Level:
      return "level";
    default:
      return "driver load";
  }
}

// A run of the game as the program starts it, headless with the driver, optionally straight in
// a level.
struct GameRun : GameSession {
  GameRun(const std::filesystem::path& data, int64_t clockMs, std::optional<int> level = std::nullopt)
      : GameSession(data, clockMs, std::nullopt, std::nullopt, std::nullopt, level) {}
  // The lives bar on the map now shown: the count and the countdown's text rounded to whole
  // minutes (the frames a command runs count down a second or two), or "Full".
  std::string bar() {
    const auto ui = must(R"({"cmd":"ui"})");
    const std::string timer = textOf(ui, "LifeBar/TimerText");
    std::string shown = timer;
    int m = 0, s = 0;
    if (std::sscanf(timer.c_str(), "%d:%d", &m, &s) == 2) shown = std::to_string((m * 60 + s + 30) / 60) + " min";
    return textOf(ui, "LifeBar/Heart/LifeText") + " " + shown;
  }
};

// Level 1 started from the map: one life spent at the evening's moment; the game closed in the level.
void spendALife(const std::filesystem::path& data) {
  GameRun r(data, kEvening);
  r.must(R"({"cmd":"press","name":"Level 1"})");
  r.must(R"({"cmd":"settle"})");
  r.must(R"({"cmd":"press","name":"PlayButton"})");
  r.must(R"({"cmd":"settle"})");
}

// Starts again `minutes` after the life was spent by `path` and answers what the lives bar shows
// once the map is reached (for the level paths: after the level's run ended and the next start's map).
std::string livesAfter(Path path, int minutes) {
  TempDataDir dir;
  spendALife(dir.path);
  const int64_t later = kEvening + minutes * 60'000LL;
  switch (path) {
    case Path::Menu: {
      GameRun r(dir.path, later);
      // A new run opens on the menu; Play fades to the map.
      r.must(R"({"cmd":"settings","set":{"canvas":0}})");
      r.must(R"({"cmd":"scene","name":"Map"})");
      r.must(R"({"cmd":"press","name":"MenuPlayButton"})");
      r.must(R"({"cmd":"settle"})");
      return r.bar();
    }
    case Path::Map: {
      GameRun r(dir.path, later);
      r.must(R"({"cmd":"settle"})");
      return r.bar();
    }
    case Path::Level: {
      {
        GameRun r(dir.path, later, 2);
      }  // straight in level 2, closed there
      GameRun map(dir.path, later);
      return map.bar();
    }
    default: {
      {
        GameRun r(dir.path, later);
        r.must(R"({"cmd":"load","level":2,"seed":1})");
        r.must(R"({"cmd":"settle"})");
      }
      GameRun map(dir.path, later);
      return map.bar();
    }
  }
}

// 20 minutes a life (the shipped tunables): ten minutes after the life was spent half of it is
// back; three hours later all of them.
TEST(LivesPaths, EveryStartCountsTheTimeTheGameWasClosed) {
  struct Case {
    int minutes;
    const char* shown;
  };
  for (Path path : {Path::Menu, Path::Map, Path::Level, Path::DriverLoad})
    for (const Case& c : {Case{10, "4 10 min"}, Case{180, "5 Full"}})
      EXPECT_EQ(livesAfter(path, c.minutes), c.shown) << name(path) << ", " << c.minutes << " min later";
}

// A run that starts in a level and ends there keeps what it read: the lives are not written back
// as full, and the time spent in it counts.
TEST(LivesPaths, ARunInsideALevelKeepsTheCountdown) {
  TempDataDir dir;
  spendALife(dir.path);
  {
    GameRun r(dir.path, kEvening + 60'000, 2);
    LifeState* lives = LifeState::Find(r.engine());
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->life, 4);
    EXPECT_NEAR(lives->timer, 1140, 1);
  }
  GameRun map(dir.path, kEvening + 5 * 60'000);
  EXPECT_EQ(map.bar(), "4 15 min");
}

}  // namespace
