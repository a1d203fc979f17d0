// The JSON-lines driver, in process: a fresh engine per test, commands in, answers out.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "configuration.h"
#include "json_driver.h"
#include "play_scene.h"
#include "stage_loader.h"
#include "tc/log.h"

using json = nlohmann::ordered_json;

namespace {

const std::string kFixtures = TC_DRIVER_FIXTURES;

// Gives each caller an engine of its own, with the play scene already registered by the time a
// driver is put on top. The data folder is left at the config's default, since these tests set
// only the resource root.
std::unique_ptr<tc::Engine> makeEngine() {
  tc::EngineConfig cfg;
  cfg.resourceRoots = {TC_SOURCE_DIR "/resources"};
  auto e = std::make_unique<tc::Engine>(std::move(cfg));
  e->registerScene(kPlaySceneName, buildPlayScene);
  return e;
}

// Runs a whole session and returns one parsed answer per answered line.
std::vector<json> session(tc::Engine& engine, const std::vector<std::string>& lines, int* exitCode = nullptr) {
  // The whole script is written before the driver reads its first line, so no command here can
  // depend on an earlier answer. Tests that choose a tap from the board they were given call
  // JsonDriver::handle directly instead.
  std::stringstream in, out;
  for (auto& l : lines) in << l << "\n";
  int rc = runDriver(engine, in, out);
  if (exitCode) *exitCode = rc;
  std::vector<json> answers;
  std::string line;
  while (std::getline(out, line)) {
    // Parsing without exceptions turns a malformed line into a discarded value. It fails the
    // expectation below but is still stored, so the later answers keep the indices the tests look
    // them up by.
    json a = json::parse(line, nullptr, false);
    EXPECT_FALSE(a.is_discarded()) << "not one JSON object per line: " << line;
    answers.push_back(a);
  }
  return answers;
}

// `extra` is pasted in just before the closing brace, so it must be empty or begin with a comma:
// `,"level":6` gives an object with cmd, file and level. The result is parsed here, so a slip in
// the pasted text throws before the driver sees it.
json loadFile(const std::string& name, const std::string& extra = "") {
  return json::parse("{\"cmd\":\"load\",\"file\":\"" + kFixtures + "/" + name + "\"" + extra + "}");
}

// Row and column as "2,3", the same form as the keys of the expected-cells table and of the hole
// checked in the random board.
std::string cellKey(const json& c) {
  return std::to_string(c["i"].get<int>()) + "," + std::to_string(c["j"].get<int>());
}

}  // namespace

TEST(Driver, ALevelFileLoadsIntoExactlyTheBoardItsLayersDescribe) {
  auto engine = makeEngine();
  // The capture has to exist before the load, since the check below expects the load itself to log
  // nothing.
  tc::LogCapture log;
  JsonDriver d(*engine);
  json a = d.handle(loadFile("exact.json").dump());
  ASSERT_TRUE(a["ok"]) << a.dump();
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  const json& s = a["state"];
  // ordered_json keeps the fields in the order they were written, so comparing the list of names
  // checks their order as well as their presence. A new, missing or moved field of the state fails
  // here.
  std::vector<std::string> keys;
  for (auto& [k, v] : s.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"level", "rows", "columns", "state", "lockSwap", "moveLeft", "score", "star",
                                      "targets", "popups", "coins", "openedLevel", "booster", "boosters", "cells"}));
  EXPECT_EQ(s["level"], 999) << "a file plays as the test level";
  EXPECT_EQ(s["rows"], 4);
  EXPECT_EQ(s["columns"], 5);
  EXPECT_EQ(s["state"], "OPENING_POPUP");
  EXPECT_EQ(s["lockSwap"], false);
  EXPECT_EQ(s["moveLeft"], 23);
  EXPECT_EQ(s["score"], 0);
  EXPECT_EQ(s["star"], 0);
  EXPECT_EQ(s["popups"], json::array());
  // All four target slots are answered, the unused one as NONE with zeros. Nothing has been played
  // yet, so each `left` still equals its `amount`.
  EXPECT_EQ(s["targets"], json::parse(R"([{"type":"ITEM","amount":12,"color":5,"left":12},
                                          {"type":"WAFFLE","amount":3,"color":0,"left":3},
                                          {"type":"LOCK","amount":2,"color":0,"left":2},
                                          {"type":"NONE","amount":0,"color":0,"left":0}])"));
  // The star limits are not among the state's fields checked above, so they are read from the
  // stage loader itself. This works only after the load.
  StageLoader& sl = *StageLoader::instance;
  EXPECT_EQ(sl.score_Star_1, 400);
  EXPECT_EQ(sl.score_Star_2, 800);
  EXPECT_EQ(sl.score_Star_3, 1300);

  // tile, item, colour, waffle, cage of every cell, row-major.
  const std::map<std::string, std::vector<json>> expected = {
      {"0,0", {"LIGHT_TILE", "BlueBox", 1, "WAFFLE_2", "NONE"}},
      {"0,1", {"DARD_TILE", "REDBOX_BOMB", 5, "NONE", "LOCK_1"}},
      {"0,2", {"LIGHT_TILE", "ITEM_COLORCONE", 0, "NONE", "NONE"}},
      {"0,3", {"DARD_TILE", "YELLOWBOX", 6, "NONE", "NONE"}},
      {"0,4", {"LIGHT_TILE", "GreenBox", 2, "NONE", "NONE"}},
      {"1,0", {"DARD_TILE", "BREAKABLE", 0, "NONE", "NONE"}},
      {"1,1", {"NONE", nullptr, 0, "NONE", "NONE"}},
      {"1,2", {"DARD_TILE", "MINE_2_LAYER", 0, "NONE", "NONE"}},
      {"1,3", {"PASS_THROUGH", nullptr, 0, "NONE", "NONE"}},
      {"1,4", {"DARD_TILE", "BlueBox_ROW", 1, "NONE", "NONE"}},
      {"2,0", {"LIGHT_TILE", "COLLECTIBLE_3", 3, "NONE", "NONE"}},
      {"2,1", {"DARD_TILE", "ORANGEBOX_Cross", 3, "NONE", "NONE"}},
      {"2,2", {"LIGHT_TILE", "PURPLEBOX", 4, "WAFFLE_1", "NONE"}},
      {"2,3", {"DARD_TILE", "ROCK_CANDY_1", 1, "NONE", "NONE"}},
      {"2,4", {"LIGHT_TILE", "REDBOX", 5, "NONE", "LOCK_1"}},
      {"3,0", {"DARD_TILE", "GreenBox", 2, "NONE", "NONE"}},
      {"3,1", {"LIGHT_TILE", "ROCKET_2", 2, "NONE", "NONE"}},
      {"3,2", {"DARD_TILE", "YELLOWBOX_COLUMN", 6, "NONE", "NONE"}},
      {"3,3", {"LIGHT_TILE", "BlueBox", 1, "NONE", "NONE"}},
      {"3,4", {"NONE", nullptr, 0, "NONE", "NONE"}},
  };
  // 4 rows of 5 columns: holes and pass-through cells are listed too, with a null item, so the
  // list is always the full rectangle. aPair relies on this when it computes an index from row and
  // column.
  ASSERT_EQ(s["cells"].size(), 20u);
  int order = 0;
  for (const json& c : s["cells"]) {
    // The position counts up by one for each cell with no gap: row 2, column 3 must come as number
    // 2 * 5 + 3 = 13.
    EXPECT_EQ(c["i"].get<int>() * 5 + c["j"].get<int>(), order++) << "row-major";
    std::vector<std::string> ck;
    for (auto& [k, v] : c.items()) ck.push_back(k);
    EXPECT_EQ(ck, (std::vector<std::string>{"i", "j", "tile", "item", "color", "next", "waffle", "cage"}));
    // at() throws on a cell the table does not have, which ends the test as a failure, where
    // operator[] could not be used on the const map at all.
    auto& e = expected.at(cellKey(c));
    SCOPED_TRACE(cellKey(c));
    EXPECT_EQ(c["tile"], e[0]);
    EXPECT_EQ(c["item"], e[1]);
    EXPECT_EQ(c["color"], e[2]);
    EXPECT_EQ(c["next"], "NONE");
    EXPECT_EQ(c["waffle"], e[3]);
    EXPECT_EQ(c["cage"], e[4]);
  }

  // With a level number the same file plays as that level.
  json b = d.handle(loadFile("exact.json", ",\"level\":6").dump());
  ASSERT_TRUE(b["ok"]) << b.dump();
  EXPECT_EQ(b["state"]["level"], 6);
}

TEST(Driver, RandomPiecesTakeOnlyTheEnabledColoursAndFollowTheSeed) {
  auto engine = makeEngine();
  JsonDriver d(*engine);
  std::map<int, std::string> boards;
  // Seed 1 comes again at the end, after three other loads in the same engine. Its board can match
  // the first one only if the load starts the random numbers afresh from the seed and nothing
  // carries over from the boards between.
  for (int seed : {1, 2, 3, 4, 1}) {
    SCOPED_TRACE(seed);
    json a = d.handle(loadFile("random.json", ",\"seed\":" + std::to_string(seed)).dump());
    ASSERT_TRUE(a["ok"]) << a.dump();
    std::map<std::string, int> kinds;
    std::string board;
    for (const json& c : a["state"]["cells"]) {
      if (c["item"].is_null()) {
        // The one cell allowed to be empty is 3,3. An empty cell anywhere else fails, and the hole
        // adds nothing to the counts or to the board's text.
        EXPECT_EQ(cellKey(c), "3,3");
        continue;
      }
      ++kinds[c["item"].get<std::string>()];
      EXPECT_TRUE(c["color"] == 3 || c["color"] == 5) << c.dump();
      board += c["item"].get<std::string>() + " ";
    }
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_GT(kinds["REDBOX"], kinds["ORANGEBOX"]) << "red weighs three times orange";
    // Each board is compared with those stored so far. On the fifth pass that means equal to the
    // one stored for seed 1 and different from those for 2, 3 and 4.
    for (auto& [other, b] : boards) {
      if (other == seed) {
        EXPECT_EQ(b, board) << "the same seed, the same board";
      } else {
        EXPECT_NE(b, board);
      }
    }
    boards[seed] = board;
  }
}

TEST(Driver, CommandsAndTheirFailures) {
  auto engine = makeEngine();
  // Starts at a value that is not success, so the 0 expected below must come from the driver's own
  // return.
  int rc = -1;
  auto answers = session(
      *engine,
      {
          "this is not json",                 // 0
          R"({"cmd":"fly"})",                 // 1
          R"({"level":1})",                   // 2
          R"({"cmd":"state"})",               // 3 no level yet
          R"({"cmd":"tap","i":0,"j":0})",     // 4 no level yet
          R"({"cmd":"load","level":4321})",   // 5 missing level
          R"({"cmd":"load","level":0})",      // 6
          R"({"cmd":"load","level":"two"})",  // 7
          R"({"cmd":"load","file":")" + kFixtures +
              R"(/exact.json","config":{"swapTime":0.1,"showHint":false,"scoreItem":12},"begin":{"beginFiveMoves":true}})",  // 8
          R"({"cmd":"settle","max":0.5})",                                 // 9 still opening
          R"({"cmd":"settle"})",                                           // 10
          R"({"cmd":"settle","max":0})",                                   // 11 already settled
          R"({"cmd":"tap","i":0,"j":3})",                                  // 12 a piece
          R"({"cmd":"tap","i":1,"j":1})",                                  // 13 still playing 12
          R"({"cmd":"tap","i":4,"j":0})",                                  // 14 off the board
          R"({"cmd":"tap","i":"0"})",                                      // 15
          R"({"cmd":"run","seconds":0.25})",                               // 16
          R"({"cmd":"run","seconds":-1})",                                 // 17
          R"({"cmd":"load","level":2,"config":{"noSuchTunable":1}})",      // 18 refused whole
          R"({"cmd":"load","level":2,"begin":{"beginEverything":true}})",  // 19
          R"({"cmd":"load","level":4321})",                                // 20 the board stays
          R"({"cmd":"state"})",                                            // 21
          "",                                                              // blank lines are skipped
          R"({"cmd":"settle"})",                                           // 22
          R"({"cmd":"tap","i":1,"j":1})",                                  // 23 a hole
          R"({"cmd":"quit"})",                                             // 24
          R"({"cmd":"state"})",                                            // never read
      },
      &rc);
  EXPECT_EQ(rc, 0);
  // 27 lines go in and 25 answers come out: the blank line gets none, and the line after quit is
  // never read. The indices below count answers, so everything after the blank line sits one lower
  // than its place in the script.
  ASSERT_EQ(answers.size(), 25u);
  // The refusals, each with its reason as a string. They stand between commands that succeed,
  // which also shows that a refused line does not end the session.
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 17, 18, 19, 20}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(answers[k]["ok"], false) << answers[k].dump();
    EXPECT_TRUE(answers[k]["error"].is_string());
  }
  EXPECT_NE(answers[5]["error"].get<std::string>().find("Levels/4321"), std::string::npos);
  EXPECT_NE(answers[18]["error"].get<std::string>().find("noSuchTunable"), std::string::npos);

  ASSERT_EQ(answers[8]["ok"], true) << answers[8].dump();
  EXPECT_EQ(answers[9]["timeout"], true);
  // The first settle gives up at its limit of half a second while the opening still runs. The
  // second goes on from there and needs about 1.5 seconds, so the two together make the 2.0
  // checked below.
  EXPECT_NEAR(answers[9]["seconds"].get<double>(), 0.5, 0.02);
  EXPECT_EQ(answers[9]["state"]["state"], "OPENING_POPUP");
  EXPECT_EQ(answers[10]["timeout"], false);
  EXPECT_EQ(answers[10]["state"]["state"], "WAITING_USER_SWAP");
  EXPECT_NEAR(answers[9]["seconds"].get<double>() + answers[10]["seconds"].get<double>(), 2.0, 0.05)
      << "the opening takes two seconds";
  // A limit of zero is no timeout when the board is already at rest: settle answers at once and
  // lets no time pass.
  EXPECT_EQ(answers[11]["seconds"], 0.0);
  EXPECT_EQ(answers[11]["timeout"], false);
  // The whole answer is compared, so an added field would fail this too. Cell 0,3 is the YELLOWBOX
  // of exact.json.
  EXPECT_EQ(answers[12], json::parse(R"({"ok":true,"item":"YELLOWBOX"})"));
  EXPECT_NE(answers[13]["error"].get<std::string>().find("settle first"), std::string::npos)
      << "a tap the board would drop says why: " << answers[13].dump();
  EXPECT_EQ(answers[16]["ok"], true);
  EXPECT_EQ(answers[21]["ok"], true);
  EXPECT_EQ(answers[21]["state"]["rows"], 4) << "a refused load keeps the level in play";
  // The tap on cell 0,3 was answered ok but cost nothing: that yellow box has no neighbour of its
  // colour. So 23 + 5 is still 28 here, after the three refused loads as well.
  EXPECT_EQ(answers[21]["state"]["moveLeft"], 28) << "23 moves and the five of the pre-level booster";
  EXPECT_EQ(answers[23], json::parse(R"({"ok":true,"item":null})"));
  EXPECT_EQ(answers[24], json::parse(R"({"ok":true})"));

  // The overrides and boosters of the load are in force; a later load starts from the tunables file.
  Configuration& cfg = *Configuration::instance;
  // These values come from the load at index 8. The refused loads after it, one of them with a
  // config of its own, must not have reset or changed them.
  EXPECT_FLOAT_EQ(cfg.swapTime, 0.1f);
  EXPECT_FALSE(cfg.showHint);
  EXPECT_EQ(cfg.scoreItem, 12);
  EXPECT_FALSE(cfg.beginFiveMoves) << "the opening's five-moves notice clears the choice";
  EXPECT_FALSE(cfg.beginRainbow);
  // A second session on the same engine. `cfg` is still the reference taken before it, so the
  // checks below rely on a load resetting the one Configuration object in place and not replacing
  // it.
  auto more = session(*engine, {R"({"cmd":"load","level":3})"});
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0]["state"]["level"], 3);
  EXPECT_FLOAT_EQ(cfg.swapTime, 0.2f);
  EXPECT_TRUE(cfg.showHint);
  EXPECT_FALSE(cfg.beginFiveMoves);
}

TEST(Driver, EndOfInputEndsTheSession) {
  auto engine = makeEngine();
  int rc = -1;
  auto answers = session(*engine, {R"({"cmd":"load","level":1,"seed":5})", R"({"cmd":"state"})"}, &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(answers.size(), 2u);
  // Nothing between the two commands lets game time pass, so asking for the state must give
  // exactly what the load answered.
  EXPECT_EQ(answers[0]["state"], answers[1]["state"]);
  EXPECT_EQ(answers[1]["state"]["cells"].size(), 49u);
}

namespace {

// A cell of a piece that has a neighbour of its colour to the right or below, or (-1, -1).
std::pair<int, int> aPair(const json& state) {
  // Needs the whole state, because the compact form has no cells. The scan is row by row and
  // returns the first match, so the same board always gives the same tap. Looking right and below
  // is enough: of two touching cells, one is always the left or the upper one.
  const int rows = state["rows"], cols = state["columns"];
  auto colourAt = [&](int i, int j) -> int {
    const json& c = state["cells"][static_cast<size_t>(i * cols + j)];
    if (c["item"].is_null()) return 0;
    const std::string kind = c["item"];
    // Matches part of the name, so pieces such as BlueBox_ROW and REDBOX_BOMB count by their
    // colour. Pieces without a box in their name give 0 even when they carry a colour, as ROCKET_2
    // does in exact.json, and so never form a pair here.
    if (kind.find("BOX") == std::string::npos && kind.find("Box") == std::string::npos) return 0;
    return c["color"].get<int>();
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int c = colourAt(i, j);
      if (c == 0) continue;
      if ((j + 1 < cols && colourAt(i, j + 1) == c) || (i + 1 < rows && colourAt(i + 1, j) == c)) return {i, j};
    }
  return {-1, -1};
}

// Loads level 1 with a seed, plays `taps` moves on the first pair found each time, and returns
// the final state (and the moves the level started with).
json playScripted(int taps, int* movesAtStart = nullptr) {
  // Every call starts from a new engine and driver, so two calls have only the seed and the number
  // of taps in common.
  auto engine = makeEngine();
  JsonDriver driver(*engine);
  EXPECT_EQ(driver.handle(R"({"cmd":"load","level":1,"seed":42})")["ok"], true);
  json state = driver.handle(R"({"cmd":"settle","state":true})")["state"];
  if (movesAtStart) *movesAtStart = state["moveLeft"].get<int>();
  for (int k = 0; k < taps; ++k) {
    auto [i, j] = aPair(state);
    // A board without a pair ends the script early. The caller would then see fewer moves spent
    // than the taps it asked for.
    if (i < 0) break;
    json answer = driver.handle("{\"cmd\":\"tap\",\"i\":" + std::to_string(i) + ",\"j\":" + std::to_string(j) + "}");
    EXPECT_EQ(answer["ok"], true);
    EXPECT_TRUE(answer["item"].is_string());
    // The board must come to rest before the next pair is looked for, and "state":true is needed
    // to get the cells aPair reads. Each tap thus depends on the board the last one left, so one
    // difference between two runs changes all that follows.
    json settled = driver.handle(R"({"cmd":"settle","max":30,"state":true})");
    EXPECT_EQ(settled["timeout"], false) << "tap " << k;
    state = settled["state"];
  }
  return state;
}

}  // namespace

TEST(Driver, TapsPlayTheMoveAndASeededScriptEndsOnTheSameBoardEveryRun) {
  int moves = 0;
  const json first = playScripted(6, &moves);
  // The level must start with more moves than the script spends, or it could end before the sixth
  // tap and the checks below would no longer describe a board in play.
  EXPECT_GT(moves, 6);
  EXPECT_EQ(first["moveLeft"], moves - 6) << "each tap on a pair spent one move";
  // 6 taps * 2 pieces of the smallest group * 10 is 120, and being greater than 119 means at least
  // that. Larger groups may only push the score higher.
  EXPECT_GT(first["score"].get<int>(), 6 * 2 * 10 - 1);
  EXPECT_EQ(first["state"], "WAITING_USER_SWAP");
  EXPECT_EQ(first["lockSwap"], false);
  for (const json& c : first["cells"]) {
    // Only the two plain tile kinds have to hold a piece again. Cells whose tile is NONE or
    // PASS_THROUGH may stay empty.
    const bool playable = c["tile"] == "LIGHT_TILE" || c["tile"] == "DARD_TILE";
    EXPECT_TRUE(!playable || !c["item"].is_null()) << "every playable cell refilled: " << c.dump();
  }
  EXPECT_EQ(playScripted(6), first) << "same seed, same taps, same board";
}

TEST(Driver, SettleAndRunAnswerTheCountersAndTheWholeStateOnlyWhenAsked) {
  auto engine = makeEngine();
  auto answers = session(*engine, {
                                      R"({"cmd":"load","level":1,"seed":7})",       // 0
                                      R"({"cmd":"settle"})",                        // 1
                                      R"({"cmd":"settle","state":true})",           // 2
                                      R"({"cmd":"state"})",                         // 3
                                      R"({"cmd":"run","seconds":0.1})",             // 4
                                      R"({"cmd":"run","seconds":0,"state":true})",  // 5
                                      R"({"cmd":"state"})",                         // 6
                                      R"({"cmd":"settle","state":"yes"})",          // 7
                                      R"({"cmd":"run","seconds":1,"state":1})",     // 8
                                      R"({"cmd":"settle","max":0,"state":false})",  // 9
                                  });
  ASSERT_EQ(answers.size(), 10u);
  const json& compact = answers[1]["state"];
  std::vector<std::string> keys;
  for (auto& [k, v] : compact.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"state", "moveLeft", "score", "targets", "popups"})) << compact.dump();
  // The second settle finds the board already at rest, so answers 2 and 3 describe the same moment
  // and can be compared whole.
  EXPECT_EQ(answers[2]["state"], answers[3]["state"]) << "asked for, the whole state as `state` answers it";
  EXPECT_TRUE(answers[2]["state"].contains("cells"));
  for (const char* k : {"state", "moveLeft", "score", "targets", "popups"})
    EXPECT_EQ(compact[k], answers[2]["state"][k]) << k << ": the compact fields are the whole state's";
  EXPECT_FALSE(answers[4]["state"].contains("cells"));
  EXPECT_EQ(answers[4]["state"]["moveLeft"], answers[3]["state"]["moveLeft"]);
  // A run of zero seconds advances nothing, so its state must equal the one asked for right after
  // it.
  EXPECT_EQ(answers[5]["state"], answers[6]["state"]);
  for (int k : {7, 8}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(answers[k]["ok"], false);
    EXPECT_EQ(answers[k]["error"], "\"state\" must be true or false");
  }
  // Compared with the compact answer from before the short run: a tenth of a second on a resting
  // board changes none of these fields.
  EXPECT_EQ(answers[9]["state"], compact) << "\"state\":false is the compact form";
}

TEST(Driver, BoostersAndThePlayerDataThroughTheDriver) {
  auto engine = makeEngine();
  auto answers =
      session(*engine,
              {
                  R"({"cmd":"load","file":")" + kFixtures + R"(/exact.json","config":{"showHint":false}})",  // 0
                  R"({"cmd":"settle","state":true})",                                                        // 1
                  R"({"cmd":"booster","type":"SINGLE_BREAKER"})",             // 2 none owned
                  R"({"cmd":"booster","type":"SINGLE_BREAKER","count":3})",   // 3 armed
                  R"({"cmd":"tap","i":0,"j":3})",                             // 4 used on a piece
                  R"({"cmd":"settle","state":true})",                         // 5
                  R"({"cmd":"booster","type":"OVEN_BREAKER","count":1})",     // 6
                  R"({"cmd":"booster","type":"OVEN_BREAKER"})",               // 7 pressed again
                  R"({"cmd":"booster","type":"BEGIN_FIVE_MOVES"})",           // 8 not on the bar
                  R"({"cmd":"booster","type":"SINGLE_BREAKER","count":-2})",  // 9
                  R"({"cmd":"booster"})",                                     // 10
                  R"({"cmd":"player"})",                                      // 11
              });
  ASSERT_EQ(answers.size(), 12u);
  for (int k : {8, 9, 10}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(answers[k]["ok"], false) << answers[k].dump();
  }
  const json& s = answers[1]["state"];
  EXPECT_EQ(s["coins"], 0);
  EXPECT_EQ(s["openedLevel"], 1);
  EXPECT_EQ(s["boosters"]["SINGLE_BREAKER"], 0);
  EXPECT_EQ(s["booster"], "NONE");
  // Arming a booster the player has none of is not an error: the answer names NONE as the armed
  // booster.
  EXPECT_EQ(answers[2]["booster"], "NONE") << "nothing owned: nothing armed";
  EXPECT_EQ(answers[3]["booster"], "SINGLE_BREAKER");
  // A `count` sets how many the player owns and arms the booster in the same command, here from 0
  // to 3.
  EXPECT_EQ(answers[3]["state"]["boosters"]["SINGLE_BREAKER"], 3);
  const json& after = answers[5]["state"];
  // One of the three was used up by the tap, and using it also disarmed the booster.
  EXPECT_EQ(after["boosters"]["SINGLE_BREAKER"], 2);
  EXPECT_EQ(after["booster"], "NONE");
  EXPECT_EQ(after["moveLeft"], answers[1]["state"]["moveLeft"]) << "a booster spends no move";
  EXPECT_EQ(answers[6]["booster"], "OVEN_BREAKER");
  EXPECT_EQ(answers[7]["booster"], "NONE");
  // The second press only disarms: the one owned booster is not spent.
  EXPECT_EQ(answers[7]["state"]["boosters"]["OVEN_BREAKER"], 1);
  // The totals after all commands: 3 - 1 = 2 single breakers, which the refused count of -2 left
  // alone, and the one oven breaker that was armed and put back. The comparison is of the whole
  // object, so every other count must still be 0.
  EXPECT_EQ(answers[11]["player"],
            json::parse(R"({"player_coin":0,"opened_level":1,"single_breaker":2,"row_breaker":0,"column_breaker":0,)"
                        R"("rainbow_breaker":0,"oven_breaker":1,"begin_five_moves":0,"begin_rainbow":0,)"
                        R"("begin_bomb_breaker":0,"level_statistics":[]})"));
}

// Requests a hostile client could send: each is refused at once and the session goes on.
TEST(Driver, UnboundedRequestsAreRefusedAtOnce) {
  auto engine = makeEngine();
  // Well-formed JSON, with every bracket closed, so its depth of 200,000 is the only thing to
  // refuse it for.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  struct Case {
    std::string line;
    const char* problem;
  };
  // Each line is paired with a part of the error it must get. 1e308 is still a finite double, so
  // it has to be caught by the range and not as infinity. The two devices never reach an end when
  // read, so the load must refuse them by their file type before reading.
  const Case cases[] = {
      {R"({"cmd":"load","level":1,"config":)" + deep + "}", "nested deeper than 256 levels"},
      {R"({"cmd":"load","level":1,"begin":)" + deep + "}", "nested deeper than 256 levels"},
      {R"({"cmd":"run","seconds":1e9})", "from 0 to 3600"},
      {R"({"cmd":"run","seconds":1e308})", "from 0 to 3600"},
      {R"({"cmd":"settle","max":1e9})", "0 to 3600"},
      {R"({"cmd":"load","file":"/dev/zero"})", "not a regular file"},
      {R"({"cmd":"load","file":"/dev/urandom"})", "not a regular file"},
  };
  std::vector<std::string> lines;
  for (auto& c : cases) lines.push_back(c.line);
  // An ordinary load comes last: its success shows the session still works after all the refusals.
  lines.push_back(R"({"cmd":"load","level":1,"seed":3})");
  auto answers = session(*engine, lines);
  ASSERT_EQ(answers.size(), std::size(cases) + 1);
  for (size_t k = 0; k < std::size(cases); ++k) {
    // Cut short, because the nested lines are over 400,000 characters long.
    SCOPED_TRACE(cases[k].line.substr(0, 60));
    EXPECT_EQ(answers[k]["ok"], false);
    EXPECT_NE(answers[k]["error"].get<std::string>().find(cases[k].problem), std::string::npos) << answers[k].dump();
  }
  EXPECT_EQ(answers.back()["ok"], true) << answers.back().dump();
}

namespace {
// Makes the board's cell prefab run out of memory on its `failAt`-th build from now on, once:
// the allocation a board of the next level would need and not get.
void failCellBuildOnce(tc::Engine& engine, int failAt) {
  // A copy of the real builder, taken before the same name is registered again below. The
  // replacement calls this copy, and so does not depend on the entry it has just overwritten.
  const tc::PrefabBuilder real = *engine.resources().prefab(Configuration::NodePrefab());
  // The count is shared, so copies of the builder function go on counting together. It passes
  // `failAt` just once, and every later build goes to the real builder again.
  auto built = std::make_shared<int>(0);
  engine.resources().registerPrefab(Configuration::NodePrefab(), [real, built, failAt](tc::GameObject& root) {
    if (++*built == failAt) throw std::bad_alloc();
    real(root);
  });
}
}  // namespace

// Generation that fails half way (memory runs out) refuses the load; the level loaded before
// stays and plays, and the next load works.
TEST(Driver, ALevelWhoseBoardCannotBeBuiltLeavesThePreviousLevelPlaying) {
  auto engine = makeEngine();
  tc::LogCapture log;
  JsonDriver d(*engine);
  ASSERT_EQ(d.handle(R"({"cmd":"load","level":1,"seed":3})")["ok"], true);
  const json before = d.handle(R"({"cmd":"settle","state":true})")["state"];
  ASSERT_EQ(before["state"], "WAITING_USER_SWAP");

  // Set only after level 1 is loaded and settled, so the count starts at zero with the load of
  // level 2, whose board breaks off at its 20th cell. The builds from the 21st on work, which the
  // rest of the test needs.
  failCellBuildOnce(*engine, 20);
  const json refused = d.handle(R"({"cmd":"load","level":2,"seed":3})");
  EXPECT_EQ(refused["ok"], false);
  const std::string why = refused.value("error", "");
  EXPECT_NE(why.find("level 2 could not be built"), std::string::npos) << why;
  EXPECT_NE(why.find("level 1"), std::string::npos) << why;

  // Settling first lets whatever the refused load left under way finish, so the comparison with
  // `before` is between two boards at rest.
  const json settled = d.handle(R"({"cmd":"settle","max":10,"state":true})");
  ASSERT_EQ(settled["ok"], true) << settled.dump().substr(0, 300);
  EXPECT_EQ(settled["timeout"], false);
  const json& now = settled["state"];
  EXPECT_EQ(now["level"], 1);
  EXPECT_EQ(now["state"], "WAITING_USER_SWAP");
  // Compared inside EXPECT_TRUE, so a mismatch does not print both full lists of cells.
  EXPECT_TRUE(now["cells"] == before["cells"]);  // the same seed and level: the same board
  EXPECT_EQ(now["moveLeft"], before["moveLeft"]);
  auto [i, j] = aPair(now);
  ASSERT_GE(i, 0);
  ASSERT_EQ(d.handle("{\"cmd\":\"tap\",\"i\":" + std::to_string(i) + ",\"j\":" + std::to_string(j) + "}")["ok"], true);
  const json played = d.handle(R"({"cmd":"settle","max":30})");
  EXPECT_EQ(played["timeout"], false);
  EXPECT_EQ(played["state"]["moveLeft"], before["moveLeft"].get<int>() - 1);

  // The level that failed is loaded again in the same engine, with the same seed: the failure must
  // leave nothing behind that stops it.
  const json next = d.handle(R"({"cmd":"load","level":2,"seed":3})");
  EXPECT_EQ(next["ok"], true) << next.dump().substr(0, 300);
  EXPECT_EQ(next["state"]["level"], 2);
}

TEST(Driver, TheGridStateShowsEachPlainBoxByItsColourAndNothingElse) {
  // Matched by the full name, unlike in aPair: BlueBox_ROW or REDBOX_BOMB is not a plain box and
  // must show as a dot.
  const std::set<std::string> plain = {"BlueBox", "GreenBox", "ORANGEBOX", "PURPLEBOX", "REDBOX", "YELLOWBOX"};
  for (const char* file : {"exact.json", "showcase_blockers.json"}) {
    SCOPED_TRACE(file);
    auto engine = makeEngine();
    JsonDriver d(*engine);
    ASSERT_TRUE(d.handle(loadFile(file).dump())["ok"]);
    const json whole = d.handle(R"({"cmd":"state"})")["state"];
    const json grid = d.handle(R"({"cmd":"state","grid":true})")["state"];
    EXPECT_EQ(d.handle(R"({"cmd":"state","grid":false})")["state"], whole) << "\"grid\":false is the whole state";
    const json refused = d.handle(R"({"cmd":"state","grid":"yes"})");
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["error"], "\"grid\" must be true or false");

    for (const char* k : {"state", "moveLeft", "score", "targets", "popups", "rows", "columns"})
      EXPECT_EQ(grid[k], whole[k]) << k << ": the grid form's fields are the whole state's";
    EXPECT_FALSE(grid.contains("cells"));
    const int rows = whole["rows"], columns = whole["columns"];
    // Built from the whole state, starting with dots everywhere and one string for each row. Row 0
    // of exact.json holds a blue box, a bomb, a colour cone, a yellow and a green box, so it
    // becomes "1..62".
    std::vector<std::string> expected(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
    int boxes = 0, others = 0;
    for (const json& c : whole["cells"]) {
      const bool box = c["item"].is_string() && plain.count(c["item"].get<std::string>()) && c["color"].get<int>() > 0;
      if (box) {
        // One character for each cell keeps the column equal to the position in the string, which
        // holds for colours of a single digit; those in exact.json run from 1 to 6.
        expected[c["i"].get<size_t>()][c["j"].get<size_t>()] = static_cast<char>('0' + c["color"].get<int>());
        ++boxes;
      } else if (c["item"].is_string()) {
        ++others;
      }
    }
    // Without a single box the grid would be all dots, and the comparison below would say nothing
    // about the colours.
    EXPECT_GT(boxes, 0);
    EXPECT_EQ(grid["grid"], json(expected)) << whole["cells"].dump();
    if (std::string(file) == "showcase_blockers.json") {
      EXPECT_GT(others, 0) << "the fixture has pieces that are not boxes";
    }
  }
}
