// Level files: both editor layouts, every property form, refused files and the colour draws.
#include "stage_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "board_test_support.h"
#include "tc/files.h"
#include "tc/log.h"

using nlohmann::json;
using T = ITEM_TYPE;
using board_test::LevelSpec;

namespace {

// The folder comes from the build as a macro. Paths are made by adding "/" and a file name, and
// one test passes the folder itself as a file that cannot be loaded.
const std::string kFixtures = TC_BOARD_FIXTURES;

// Checks the level held by the fixture files field by field. It serves two purposes: the three
// layouts must load to exactly this, and after a refused load the same call proves that nothing of
// the previous level was overwritten. A field added to the level needs a check here to be covered
// by both.
void expectFixtureLevel(const StageLoader& s) {
  using L = TILE_TYPE;
  // Five columns by four rows give each layer 20 entries, stored row by row, so a cell's index is
  // row times 5 plus column. Index 6 is row 1, column 1.
  EXPECT_EQ(s.column, 5);
  EXPECT_EQ(s.row, 4);
  EXPECT_EQ(s.tileLayerData,
            (std::vector<L>{L::LIGHT_TILE, L::DARD_TILE,  L::LIGHT_TILE,   L::DARD_TILE,  L::NONE,
                            L::DARD_TILE,  L::LIGHT_TILE, L::PASS_THROUGH, L::LIGHT_TILE, L::DARD_TILE,
                            L::LIGHT_TILE, L::DARD_TILE,  L::LIGHT_TILE,   L::DARD_TILE,  L::LIGHT_TILE,
                            L::NONE,       L::LIGHT_TILE, L::DARD_TILE,    L::LIGHT_TILE, L::DARD_TILE}));
  EXPECT_EQ(
      s.itemLayerData,
      (std::vector<T>{T::BlueBox,       T::REDBOX_BOMB,     T::ITEM_COLORCONE, T::ITEM_RAMDOM,  T::NONE,
                      T::BREAKABLE,     T::ROCKET_2,        T::NONE,           T::MINE_3_LAYER, T::ROCK_CANDY_RANDOM,
                      T::COLLECTIBLE_4, T::YELLOWBOX_Cross, T::PURPLEBOX_ROW,  T::ITEM_RAMDOM,  T::BlueBox,
                      T::NONE,          T::ITEM_RAMDOM,     T::ITEM_RAMDOM,    T::ITEM_RAMDOM,  T::ITEM_RAMDOM}));
  std::vector<WAFFLE_TYPE> waffles(20, WAFFLE_TYPE::NONE);
  waffles[6] = WAFFLE_TYPE::WAFFLE_1;
  waffles[12] = WAFFLE_TYPE::WAFFLE_3;
  EXPECT_EQ(s.breakableLayerData, waffles);
  // Locks sit on a layer of their own, so a locked cell still has its piece in the item layer:
  // index 0 is locked and holds a blue one.
  std::vector<LOCK_TYPE> locks(20, LOCK_TYPE::NONE);
  locks[0] = locks[13] = LOCK_TYPE::LOCK_1;
  EXPECT_EQ(s.lockLayerData, locks);
  // usingItems, usingColors and itemWeight run in parallel and hold enabled colours only. Colours
  // 2 and 4 are off here, so the third entry of each list belongs to colour 5, red, with weight 1.
  EXPECT_EQ(s.usingItems, (std::vector<T>{T::BlueBox, T::ORANGEBOX, T::REDBOX, T::YELLOWBOX}));
  EXPECT_EQ(s.usingColors, (std::vector<int>{1, 3, 5, 6}));
  EXPECT_EQ(s.itemWeight, (std::vector<int>{5, 2, 1, 3}));
  // Rocket toys and their weights are paired by position as well: ROCKET_2 has weight 2 and
  // ROCKET_5 has weight 1.
  EXPECT_EQ(s.rocketToys, (std::vector<T>{T::ROCKET_2, T::ROCKET_5}));
  EXPECT_EQ(s.rockettoysWeight, (std::vector<int>{2, 1}));
  EXPECT_EQ(s.maxRockettoys, 2);
  EXPECT_EQ(s.rocketToysMarkers, (std::vector<int>{1, 3}));
  EXPECT_EQ(s.moves, 17);
  EXPECT_EQ(s.target1Type, TARGET_TYPE::ITEM);
  EXPECT_EQ(s.target1Amount, 30);
  EXPECT_EQ(s.target1Color, 4);
  EXPECT_EQ(s.target2Type, TARGET_TYPE::COLLECTIBLE);
  EXPECT_EQ(s.target2Amount, 3);
  EXPECT_EQ(s.target2Color, 0);
  // An unset target keeps its slot: the third is empty, yet the fourth is still read as the
  // fourth.
  EXPECT_EQ(s.target3Type, TARGET_TYPE::NONE);
  EXPECT_EQ(s.target3Amount, 0);
  EXPECT_EQ(s.target4Type, TARGET_TYPE::ROCKET);
  EXPECT_EQ(s.target4Amount, 4);
  EXPECT_EQ(s.score_Star_1, 1000);
  EXPECT_EQ(s.score_Star_2, 2000);
  EXPECT_EQ(s.score_Star_3, 3500);
  EXPECT_EQ(s.doll, 2);
  EXPECT_EQ(s.targetlbl, "Collect purple pieces, toys and rockets");
  EXPECT_EQ(s.collectibleCollectColumnMarkers, (std::vector<int>{0, 2}));
  // Node markers are cell indices, not columns: 13 is row 2, column 3 on this board.
  EXPECT_EQ(s.collectibleCollectNodeMarkers, (std::vector<int>{13}));
  EXPECT_TRUE(s.collectibleGenerateMarkers.empty());
  EXPECT_EQ(s.collectibleMaxOnBoard, 3);
  EXPECT_EQ(s.marshmallowMoreThanTarget, 0);
}

// Fetched on each call rather than kept, because the tests make a new engine for each case.
StageLoader& loader() { return *StageLoader::instance; }

// Goes through the text entry point, so parsing is covered along with reading the values. The
// source name is what a refusal shows in its log line.
bool loadJson(const json& level, const std::string& source = "test level") {
  return loader().LoadLevelText(level.dump(), source, nullptr);
}

// A level of every property kind, to mutate case by case.
LevelSpec richSpec() {
  // A small board with a hole, a pass-through cell, a random piece, a box and a rainbow piece. The
  // optional properties are filled in, so a case can blank or remove one and see the effect of
  // that change alone.
  LevelSpec s;
  s.tiles = {"...", ".#.", "..|"};
  s.items = {"bgr", "?-x", "*y-"};
  s.properties = {{"rocket", "1,0,0,0,1,0"},   {"rocket_weight", "1,0,0,0,2,0"},
                  {"rocket_max", 2},           {"rocket_maker", "0,2"},
                  {"target_2", "5,2,3"},       {"target_3", "4,6"},
                  {"target_4", "11,2"},        {"collectible_signs", "1"},
                  {"collectible_node", "4,7"}, {"collectible_maker", "0,1"},
                  {"collectible_max", 2},      {"color_toy", 1}};
  return s;
}

}  // namespace

// The three files differ in form only. Each must give the same level and log nothing, so a format
// that loads with a complaint fails too.
TEST(StageLoader, BothEditorLayoutsAndAnExternalTilesetLoadTheSameLevel) {
  for (const char* file : {"old_layout.json", "new_layout.json", "external_tileset.json"}) {
    SCOPED_TRACE(file);
    auto engine = board_test::makeEngine();
    tc::LogCapture log;
    ASSERT_TRUE(loader().LoadLevelFile(kFixtures + "/" + file, 42)) << loader().lastError();
    // The first log line is read only when the check fails, and then the log is not empty, so
    // front() has something to return.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(loader().Stage, 42);
    expectFixtureLevel(loader());
  }
}

// Each case lays a few properties over the rich level and looks only at the fields they affect.
TEST(StageLoader, PropertyForms) {
  struct Case {
    const char* what;
    std::map<std::string, json> props;
    std::function<void(const StageLoader&)> check;
  };
  const Case cases[] = {
      {"integers as numbers or decimal text",
       {{"moves", "  25 "}, {"score_star_1", 10}, {"score_star_2", "+20"}, {"score_star_3", 30.0}, {"doll", "-1"}},
       [](const StageLoader& s) {
         // Blanks around a number are ignored, a leading plus is accepted, and 30.0 counts as an
         // integer because it has no fraction. A value such as 2.5 is refused, as the malformed
         // cases show.
         EXPECT_EQ(s.moves, 25);
         EXPECT_EQ(s.score_Star_2, 20);
         EXPECT_EQ(s.score_Star_3, 30);
         EXPECT_EQ(s.doll, -1);
       }},
      {"targets of two and three entries, unset and out of range",
       {{"target_1", "2,30,4"}, {"target_2", "5,3"}, {"target_3", ""}, {"target_4", "14,9,1"}},
       [](const StageLoader& s) {
         // The entries are kind, amount and colour: "2,30,4" asks for 30 pieces of colour 4. When
         // the colour is left out, as in "5,3", it reads as 0.
         EXPECT_EQ(s.target1Type, TARGET_TYPE::ITEM);
         EXPECT_EQ(s.target1Amount, 30);
         EXPECT_EQ(s.target1Color, 4);
         EXPECT_EQ(s.target2Type, TARGET_TYPE::COLLECTIBLE);
         EXPECT_EQ(s.target2Color, 0);
         EXPECT_EQ(s.target3Type, TARGET_TYPE::NONE);
         EXPECT_EQ(s.target3Amount, 0);
         EXPECT_EQ(s.target4Type, TARGET_TYPE::NONE);
         // An unknown kind becomes NONE but its amount is still stored, so code that uses a target
         // must look at the type before the amount.
         EXPECT_EQ(s.target4Amount, 9);
       }},
      {"a one-entry target stays unset",
       {{"target_1", "7"}},
       [](const StageLoader& s) { EXPECT_EQ(s.target1Type, TARGET_TYPE::NONE); }},
      {"rocket present but empty needs no weights",
       {{"rocket", ""}, {"rocket_weight", nullptr}},
       [](const StageLoader& s) { EXPECT_TRUE(s.rocketToys.empty()); }},
      {"rocket with empty weights reads no rockets",
       {{"rocket", "1,1,0,0,0,0"}, {"rocket_weight", ""}},
       [](const StageLoader& s) { EXPECT_TRUE(s.rocketToys.empty()); }},
      {"empty optional integers are ignored, markers skip empty entries",
       {{"rocket_max", ""},
        {"collectible_max", ""},
        {"color_toy", ""},
        {"rocket_maker", ",3,,5,"},
        {"collectible_signs", ""}},
       [](const StageLoader& s) {
         // An empty text leaves the maximum at 0 instead of failing the load. In a marker list
         // empty entries are passed over, so ",3,,5," gives 3 and 5.
         EXPECT_EQ(s.maxRockettoys, 0);
         EXPECT_EQ(s.collectibleMaxOnBoard, 0);
         EXPECT_EQ(s.rocketToysMarkers, (std::vector<int>{3, 5}));
         EXPECT_TRUE(s.collectibleCollectColumnMarkers.empty());
       }},
      {"optional keys may be absent",
       {{"rocket", nullptr},
        {"rocket_weight", nullptr},
        {"rocket_max", nullptr},
        {"rocket_maker", nullptr},
        {"collectible_signs", nullptr},
        {"collectible_node", nullptr},
        {"collectible_maker", nullptr},
        {"collectible_max", nullptr},
        {"color_toy", nullptr}},
       [](const StageLoader& s) {
         EXPECT_TRUE(s.rocketToys.empty());
         EXPECT_TRUE(s.collectibleCollectNodeMarkers.empty());
       }},
      {"flags past the sixth add nothing; extra weights are fine",
       {{"items", "0,0,0,0,1,1,1"}, {"items_weight", "1,1,1,1,4,0,9,9"}},
       [](const StageLoader& s) {
         // Flags count by position: the fifth and sixth enable red and yellow, and the seventh has
         // no colour to enable.
         EXPECT_EQ(s.usingItems, (std::vector<T>{T::REDBOX, T::YELLOWBOX}));
         // Weights are picked from the same positions as the flags, here 4 and 0. A colour of
         // weight 0 stays in the list as long as another enabled colour has a weight; with none at
         // all the file is refused.
         EXPECT_EQ(s.itemWeight, (std::vector<int>{4, 0}));
       }},
  };
  // Both layouts go through the whole table, because properties are written differently in each
  // and every form has to read the same from either.
  for (bool oldLayout : {false, true})
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (oldLayout ? " (old layout)" : " (new layout)"));
      auto engine = board_test::makeEngine();
      LevelSpec layout = richSpec();
      layout.oldLayout = oldLayout;
      // A key the rich level already has is replaced; any other is added.
      for (auto& [k, v] : c.props) layout.properties[k] = v;
      tc::LogCapture log;
      ASSERT_TRUE(loadJson(board_test::levelJson(layout))) << loader().lastError();
      // These forms are all legal, so none of them may leave even a warning behind.
      EXPECT_TRUE(log.lines().empty());
      c.check(loader());
    }
}

// Covers the way from a number in a layer to a kind of piece: the number leads to a tile, the
// tile's image to a name, and the name to a kind that depends on the layer being read.
TEST(StageLoader, LayerValuesAndTileNames) {
  auto engine = board_test::makeEngine();
  json level = board_test::levelJson(LevelSpec{.tiles = {"..", ".."}, .items = {"b-", "rg"}});
  // Flip bits are not part of the id; a name the game does not know reads as nothing.
  level["layers"][2]["data"][0] = board_test::tileValue("bluebox") | 0x40000000;
  // Tile ids in the tileset start at 0 while layer values start at 1, with 0 left for an empty
  // cell. The tile with id 500 is therefore placed as 501.
  level["tilesets"][0]["tiles"].push_back({{"id", 500}, {"image", "decor/flower.png"}});
  level["layers"][2]["data"][2] = 501;
  ASSERT_TRUE(loadJson(level)) << loader().lastError();
  // The flipped blue tile still reads as blue, and the flower, a known tile with an unknown name,
  // leaves its cell empty without failing the load. An id missing from the tileset is refused
  // instead.
  EXPECT_EQ(loader().itemLayerData, (std::vector<T>{T::BlueBox, T::NONE, T::NONE, T::GreenBox}));
  EXPECT_EQ(loader().DataToItemType(0), T::NONE);
  EXPECT_EQ(loader().DataToTileType(0), TILE_TYPE::NONE);
  EXPECT_EQ(loader().DataToWaffleType(0), WAFFLE_TYPE::NONE);
  EXPECT_EQ(loader().DataToLockType(0), LOCK_TYPE::NONE);
  EXPECT_EQ(loader().DataToItemType(board_test::tileValue("red_cross")), T::REDBOX_Cross);
  EXPECT_EQ(loader().DataToLockType(board_test::tileValue("Lock")), LOCK_TYPE::LOCK_1);
  EXPECT_EQ(loader().DataToWaffleType(board_test::tileValue("waffle_2")), WAFFLE_TYPE::WAFFLE_2);
  EXPECT_EQ(loader().DataToTileType(board_test::tileValue("pass_through_tile")), TILE_TYPE::PASS_THROUGH);
  // A name counts only in its own layer: a piece's tile placed among the floor tiles reads as
  // nothing.
  EXPECT_EQ(loader().DataToTileType(board_test::tileValue("bluebox")), TILE_TYPE::NONE);
  // Kinds 1 to 13 are the enum's own values, so renumbering TARGET_TYPE would change the meaning
  // of existing level files.
  for (int k = 1; k <= 13; ++k) EXPECT_EQ(StageLoader::DataToTargetType(k), static_cast<TARGET_TYPE>(k));
  for (int k : {0, 14, -1, 99}) EXPECT_EQ(StageLoader::DataToTargetType(k), TARGET_TYPE::NONE);

  struct Case {
    const char* image;
    const char* name;
  };
  // The name runs from the last slash to the first dot after it: "a/b/purple_row.v2.png" gives
  // "purple_row". Dots in folder names do not count, and an image without folder or extension is
  // its own name.
  const Case names[] = {{"../art/pieces/blue_bomb.png", "blue_bomb"}, {"blue_bomb.png", "blue_bomb"},
                        {"sprites/blue_bomb", "blue_bomb"},           {"toymine_3", "toymine_3"},
                        {"a/b/purple_row.v2.png", "purple_row"},      {"dir.with.dots/x.png", "x"}};
  for (auto& c : names) EXPECT_EQ(StageLoader::TileNameOfImage(c.image), c.name) << c.image;
}

// A load is all or nothing: each spoiled file must be refused with a single log line that names
// the file and the problem, and the level loaded before must stay whole, its stage number
// included.
TEST(StageLoader, MalformedFilesAreRefusedAndThePreviousLevelStays) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* problem;  // part of the log line
  };
  // Returns the value in place so a case can assign to it, adding the property when the level
  // lacks it. The reference points into the array, so it is good only until the array next
  // changes.
  auto prop = [](json& level, const std::string& key) -> json& {
    for (auto& p : level["properties"])
      if (p["name"] == key) return p["value"];
    return level["properties"].emplace_back(json{{"name", key}, {"value", ""}})["value"];
  };
  auto dropProp = [](json& level, const std::string& key) {
    auto& ps = level["properties"];
    for (size_t k = 0; k < ps.size(); ++k)
      if (ps[k]["name"] == key) ps.erase(k);
  };
  // The problem text is matched as a part of the log line, so it pins down the reason and not
  // merely the refusal. Some cases count: dropping one of nine values leaves 8, and layer value
  // 900 is reported as tile id 899, since values run one ahead of ids.
  const Case cases[] = {
      {"missing width", [](json& l) { l.erase("width"); }, "missing \"width\""},
      {"height not an integer", [](json& l) { l["height"] = "three"; }, "\"height\" is not an integer"},
      {"missing moves", [&](json& l) { dropProp(l, "moves"); }, "missing property \"moves\""},
      {"missing target", [&](json& l) { dropProp(l, "target_3"); }, "missing property \"target_3\""},
      {"missing label", [&](json& l) { dropProp(l, "target_lbl"); }, "missing property \"target_lbl\""},
      {"moves not an integer", [&](json& l) { prop(l, "moves") = "ten"; }, "\"moves\" is not an integer"},
      {"a star score with a fraction", [&](json& l) { prop(l, "score_star_2") = 2.5; }, "\"score_star_2\""},
      {"fewer weights than flags", [&](json& l) { prop(l, "items_weight") = "1,1,1"; }, "3 weights for 6 flags"},
      {"a flag that is not a number", [&](json& l) { prop(l, "items") = "1,1,x,0,0,0"; }, "\"x\", not an integer"},
      {"no colour with a weight", [&](json& l) { prop(l, "items_weight") = "0,0,0,0,0,0"; }, "enables no colour"},
      {"rocket without weights", [&](json& l) { dropProp(l, "rocket_weight"); }, "\"rocket_weight\" is missing"},
      {"a target entry that is not a number", [&](json& l) { prop(l, "target_2") = "5,two"; }, "\"target_2\""},
      {"a marker that is not a number", [&](json& l) { prop(l, "rocket_maker") = "1,a"; }, "\"rocket_maker\""},
      {"layer too short", [](json& l) { l["layers"][2]["data"].erase(0); },
       "layer \"items\" has 8 values, not 3 x 3 = 9"},
      {"layer missing", [](json& l) { l["layers"].erase(3); }, "missing layer \"Lock\""},
      {"layer without data", [](json& l) { l["layers"][0]["data"] = "eJxjYGBgAAAABAAB"; }, "layer \"Tiles\" has no"},
      {"unknown tile id", [](json& l) { l["layers"][2]["data"][1] = 900; }, "tile id 899, which is not in the tileset"},
      {"a value that is not a tile id", [](json& l) { l["layers"][1]["data"][1] = -4; },
       "layer \"breakable\" holds -4"},
      {"no tileset", [](json& l) { l["tilesets"] = json::array(); }, "missing \"tilesets\""},
      {"properties of the wrong kind", [](json& l) { l["properties"] = 3; }, "\"properties\" is neither"},
      {"a board too wide", [](json& l) { l["width"] = 65; }, "more than 64 rows or columns"},
      {"a board of a million cells",
       [](json& l) {
         // Tall and narrow on purpose: the width is fine, so the height has to be limited as well.
         l["width"] = 1;
         l["height"] = 1000000;
       },
       "1 x 1000000"},
      {"a colour weight past the limit", [&](json& l) { prop(l, "items_weight") = "1,2147483647,1,1,1,1"; },
       "\"items_weight\" holds 2147483647"},
      {"a rocket weight past the limit", [&](json& l) { prop(l, "rocket_weight") = "1000001,0,0,0,2,0"; },
       "\"rocket_weight\" holds 1000001"},
      {"a target amount past the limit", [&](json& l) { prop(l, "target_2") = "5,100000000"; }, "asks for 100000000"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    // A complete level is loaded first as stage 7, which gives the refused load something it could
    // damage.
    ASSERT_TRUE(loader().LoadLevelFile(kFixtures + "/new_layout.json", 7));
    json level = board_test::levelJson(richSpec());
    c.spoil(level);
    tc::LogCapture log;
    EXPECT_FALSE(loadJson(level, "Levels/55"));
    // Stops the case if the count is wrong, because the next lines read the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Levels/55"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(c.problem), std::string::npos) << log.lines()[0];
    EXPECT_EQ(loader().Stage, 7);
    expectFixtureLevel(loader());
  }
  auto engine = board_test::makeEngine();
  ASSERT_TRUE(loader().LoadLevelFile(kFixtures + "/new_layout.json", 7));
  tc::LogCapture log;
  // Text cut off in the middle of an object fails in the parser, before there are any properties
  // to check.
  EXPECT_FALSE(loader().LoadLevelText("{\"width\": 3,", "Levels/56", nullptr));
  EXPECT_TRUE(log.contains("Levels/56: not valid JSON"));
  EXPECT_FALSE(loader().LoadLevelFile(kFixtures + "/no_such_level.json", 8));
  expectFixtureLevel(loader());
  // The missing file was asked for as stage 8, so a 7 here shows that the number changes only with
  // a successful load.
  EXPECT_EQ(loader().Stage, 7);
}

// Nesting the parser takes in its stride but a copy or a dump of the value would not survive.
TEST(StageLoader, DeeplyNestedValuesAreRefusedWithoutCrashing) {
  // One hundred thousand arrays inside one another, far past the limit of 256 levels named in the
  // log.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* what;
    std::function<void(json&)> mark;
    // The quotes belong to the placeholder in the first case. Without them the brackets would land
    // inside a string and nothing would be nested.
    const char* placeholder;
  };
  const Case cases[] = {
      {"in a property value", [](json& l) { l["properties"][0]["value"] = "@@nest@@"; }, "\"@@nest@@\""},
      {"in layer data", [](json& l) { l["layers"][1]["data"][1] = 987654321; }, "987654321"},
      {"in the top level", [](json& l) { l["width"] = 987654321; }, "987654321"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = board_test::makeEngine();
    ASSERT_TRUE(loader().LoadLevelFile(kFixtures + "/new_layout.json", 7));
    json level = board_test::levelJson(richSpec());
    c.mark(level);
    // The level is dumped while it still holds the short placeholder, and the nesting is spliced
    // into the text afterwards, so no json value in the test has to carry it.
    std::string text = level.dump();
    size_t at = text.find(c.placeholder);
    // Without a match the replacement below would start at npos and throw, so the test ends here
    // first.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.placeholder), nested);
    tc::LogCapture log;
    EXPECT_FALSE(loader().LoadLevelText(text, "Levels/57", nullptr));
    EXPECT_TRUE(log.contains("Levels/57: nested deeper than 256 levels"))
        << (log.lines().empty() ? "" : log.lines()[0]);
    expectFixtureLevel(loader());
  }
}

// The file is judged by kind and size before its content matters. A device such as /dev/zero has
// no end, so simply reading it to the end would not return.
TEST(StageLoader, AFileThatIsNotARegularFileOrTooLargeIsRefusedAtOnce) {
  auto engine = board_test::makeEngine();
  ASSERT_TRUE(loader().LoadLevelFile(kFixtures + "/new_layout.json", 7));
  // The process id in the name keeps test runs at the same time from sharing the file.
  auto big = std::filesystem::temp_directory_path() / ("tc-big-level-" + std::to_string(::getpid()) + ".json");
  { std::ofstream create(big); }
  // resize_file needs an existing file, hence the empty one made just above and closed by its
  // block. One byte over the limit is the smallest size that must be refused, and no content has
  // to be written for it.
  std::filesystem::resize_file(big, StageLoader::kMaxLevelFileBytes + 1);
  const std::pair<std::string, const char*> cases[] = {
      {"/dev/zero", "not a regular file"},
      {"/dev/urandom", "not a regular file"},
      {kFixtures, "not a regular file"},
      {big.string(), "larger than"},
  };
  for (auto& [file, problem] : cases) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(loader().LoadLevelFile(file, 8));
    // lastError carries the reason here, so the caller can show it without reading the log.
    EXPECT_NE(loader().lastError().find(problem), std::string::npos) << loader().lastError();
    EXPECT_EQ(loader().Stage, 7);
  }
  std::filesystem::remove(big);
}

// LoadLevel takes its level number from Stage, so Stage is set before each call. Unlike
// LoadLevelFile, a failed call comes after Stage has already been changed by the caller.
TEST(StageLoader, MissingLevelPrintsTheMessageAndKeepsThePreviousLevel) {
  auto engine = board_test::makeEngine();
  loader().Stage = 3;
  ASSERT_TRUE(loader().LoadLevel(false)) << loader().lastError();
  // auto makes a copy of the level part alone, so later loads cannot alter what is compared
  // against.
  auto before = static_cast<const StageLevel&>(loader());
  loader().Stage = 4321;
  tc::LogCapture log;
  EXPECT_FALSE(loader().LoadLevel(false));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Can not load level data"}));
  EXPECT_EQ(loader().moves, before.moves);
  EXPECT_EQ(loader().itemLayerData, before.itemLayerData);
  EXPECT_EQ(loader().target1Amount, before.target1Amount);

  // With true the current Stage, still 4321, does not matter: the test level is loaded and Stage
  // is set to its number.
  EXPECT_TRUE(loader().LoadLevel(true));
  EXPECT_EQ(loader().Stage, StageLoader::kTestLevel);
}

// The rich level fills nearly every optional field and the next one sets hardly any, so anything
// left over from the first would show up below.
TEST(StageLoader, ALoadReplacesEverythingOfThePreviousLevelButTheTileNames) {
  auto engine = board_test::makeEngine();
  ASSERT_TRUE(loadJson(board_test::levelJson(richSpec())));
  EXPECT_FALSE(loader().rocketToys.empty());

  // The next level renumbers "bluebox": the name known first stays, as all levels share one table.
  json plain = board_test::levelJson(LevelSpec{
      .tiles = {".."}, .items = {"bb"}, .properties = {{"items", "0,0,0,0,1,0"}, {"items_weight", "0,0,0,0,1,0"}}});
  // tileValue gives the number used in layers, one more than the id in the tileset, so 1 is taken
  // off before comparing ids.
  int blue = board_test::tileValue("bluebox") - 1;
  for (auto& t : plain["tilesets"][0]["tiles"])
    if (t["id"] == blue) t["image"] = "redbox.png";
  ASSERT_TRUE(loadJson(plain)) << loader().lastError();
  const StageLoader& s = loader();
  // The second file says this tile is a red box, but the name stored by the first load wins and
  // both cells stay blue. Levels that share the loader must therefore agree on their tile numbers.
  EXPECT_EQ(s.itemLayerData, (std::vector<T>{T::BlueBox, T::BlueBox}));
  // Colours come from the flags and not from the tiles: only the fifth flag is set, so 5 is the
  // one colour in use although both pieces on the board are blue.
  EXPECT_EQ(s.usingColors, (std::vector<int>{5}));
  EXPECT_TRUE(s.rocketToys.empty());
  EXPECT_TRUE(s.rockettoysWeight.empty());
  EXPECT_TRUE(s.rocketToysMarkers.empty());
  EXPECT_EQ(s.maxRockettoys, 0);
  EXPECT_EQ(s.target2Type, TARGET_TYPE::NONE);
  EXPECT_EQ(s.target4Amount, 0);
  EXPECT_TRUE(s.collectibleCollectColumnMarkers.empty());
  EXPECT_TRUE(s.collectibleCollectNodeMarkers.empty());
  EXPECT_TRUE(s.collectibleGenerateMarkers.empty());
  EXPECT_EQ(s.collectibleMaxOnBoard, 0);
  EXPECT_EQ(s.marshmallowMoreThanTarget, 0);

  // Clear keeps the tile names and the numbers every load overwrites.
  loader().Clear();
  EXPECT_TRUE(loader().itemLayerData.empty());
  EXPECT_EQ(loader().target1Type, TARGET_TYPE::NONE);
  // 20 is the number of moves of the level just loaded, which Clear leaves alone. The layers and
  // targets are emptied, so a cleared loader is not in the same state as a new one.
  EXPECT_EQ(loader().moves, 20);
  EXPECT_FALSE(loader().names.empty());
}
