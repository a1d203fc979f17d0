// Every settings key the game reads, stored with the wrong type or at the ends of its range, as a
// tool or a hand-edited file may leave it: the game starts and plays its screens (the map, the
// daily reward, the wheel, the lives, a level, the coin shop), nothing aborts, and a value of the
// wrong type is dropped with the file kept aside.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_session.h"
#include "tc/log.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* key;
  const char* section;  // where the value is stored: "ints", "floats" or "strings"
  std::string value;    // as JSON
  bool readAtOnce;      // the walk below reads it, so a wrong type is found and kept aside
};

// The screens a player meets first, each through the driver.
void walk(GameSession& g) {
  g.must(R"({"cmd":"settle"})");
  g.ask(R"({"cmd":"press","name":"Claim"})");  // when a reward is due
  g.must(R"({"cmd":"key","name":"back"})");
  g.must(R"({"cmd":"settle"})");
  for (const char* opens : {"WheelButton", "LifeBar", "Coins"}) {
    if (g.ask(std::string(R"({"cmd":"press","name":")") + opens + "\"}")["ok"] != true) continue;
    g.must(R"({"cmd":"settle"})");
    g.ask(R"({"cmd":"press","name":"Spin"})");
    g.must(R"({"cmd":"run","seconds":0.5})");
    g.must(R"({"cmd":"key","name":"back"})");
    g.must(R"({"cmd":"settle"})");
  }
  g.must(R"({"cmd":"load","level":1,"seed":2})");
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"tap","i":4,"j":4})");
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"scene","name":"Map"})");
  g.must(R"({"cmd":"settle"})");
  g.must(R"({"cmd":"ui"})");
}

}  // namespace

TEST(SettingsValues, WrongTypesAndEndsOfRangeInEveryKeyTheGameReads) {
  const std::string big = std::to_string(INT_MAX), small = std::to_string(INT_MIN);
  const Case cases[] = {
      // A text where a whole number belongs.
      {"dayLogin", "strings", "\"3\"", false},  // a lapsed streak is written over before it is read
      {"string_life", "strings", "\"5\"", true},
      {"canvas", "strings", "\"1\"", false},
      {"Music", "strings", "\"0\"", false},
      {"music_on", "strings", "\"1\"", false},
      {"sound_on", "strings", "\"1\"", false},
      {"tMusic", "strings", "\"1\"", false},
      {"tSound", "strings", "\"1\"", false},
      {"NStage1", "strings", "\"900\"", false},
      {"allScore", "strings", "\"900\"", false},
      {"isFristLogin", "strings", "\"1\"", false},
      {"isReview", "strings", "\"0\"", false},
      {"counterShow", "strings", "\"2\"", false},
      {"timerShow_lowBits", "strings", "\"7\"", false},
      {"interstitials_on", "strings", "\"1\"", false},
      {"reminders_on", "strings", "\"1\"", false},
      {"shopVideoCount", "floats", "2.5", false},
      {"shopVideoDay", "strings", "\"x\"", false},
      // A number where a text belongs.
      {"ClaimTimeOut", "ints", "0", true},
      {"dailyLoginTimer", "ints", "5", true},
      {"Nnofi", "ints", "0", false},
      {"LastFreeTurnTimeTicks", "ints", "0", true},
      {"string_exit_date_time", "ints", "0", false},
      {"facebooID", "ints", "5", false},
      {"serverUrl", "ints", "8080", false},
      {"storeAppId", "floats", "1.5", false},
      // A text where a float belongs.
      {"string_timer", "strings", "\"600\"", false},
      // The ends of each range.
      {"dayLogin", "ints", big, false},
      {"dayLogin", "ints", small, false},
      {"string_life", "ints", small, false},
      {"string_life", "ints", big, false},
      {"string_timer", "floats", "3.0e38", false},
      {"string_timer", "floats", "-3.0e38", false},
      {"counterShow", "ints", big, false},
      {"shopVideoCount", "ints", small, false},
      {"shopVideoCount", "ints", big, false},
      {"NStage1", "ints", small, false},
      {"allScore", "ints", big, false},
      {"timerShow_highBits", "ints", big, false},
      {"LastFreeTurnTimeTicks", "strings", "\"9223372036854775807\"", false},
      {"LastFreeTurnTimeTicks", "strings", "\"-9223372036854775808\"", false},
      {"ClaimTimeOut", "strings", "\"-1\"", false},
      {"ClaimTimeOut", "strings", "\"9223372036854775807\"", false},
      {"dailyLoginTimer", "strings", "\"4611686018427387903\"", false},
      {"string_exit_date_time", "strings", "\"13/45/0000 99:99:99\"", false},
      {"serverUrl", "strings", "\"file:///etc/passwd\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value + " in " + c.section);
    TempDataDir dir;
    std::ofstream(dir.path / "settings.json") << "{\"" << c.section << "\":{\"" << c.key << "\":" << c.value << "}}";
    tc::LogCapture log;
    {
      GameSession game(dir.path);
      walk(game);
    }
    const bool keptAside = fs::exists(dir.path / "settings.json.broken-1");
    if (c.readAtOnce) {
      EXPECT_TRUE(keptAside);
      EXPECT_TRUE(log.contains(std::string("Settings key \"") + c.key + "\""));
    }
  }
}
