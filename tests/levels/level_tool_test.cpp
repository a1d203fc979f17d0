// The level tool passes every shipped level and refuses levels the board can not play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "level_check.h"
#include "level_file.h"

namespace {

const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";

// Ends each problem with its own newline, so a failure shows one per line and a searched part
// can't match across two problems. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

TEST(LevelTool, AcceptsEveryShippedLevel) {
  // A level added beyond 100.json is checked here once this bound is raised. EXPECT lets the loop
  // go on, so one run names all failing levels.
  for (int level = 1; level <= 100; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto problems = leveltool::checkLevelFile(kLevels / (std::to_string(level) + ".json"));
    EXPECT_TRUE(problems.empty()) << joined(problems);
  }
}

TEST(LevelTool, RefusesLevelsTheBoardCanNotPlay) {
  const auto dir = std::filesystem::temp_directory_path() / ("tc-leveltool-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Overwriting matters when an earlier run with the same process id left its folder behind, since
  // copy_file otherwise fails on an existing file.
  std::filesystem::copy_file(kLevels / "tileset.json", dir / "tileset.json",
                             std::filesystem::copy_options::overwrite_existing);
  std::string error;
  auto tiles = leveltool::Tileset::load(dir / "tileset.json", &error);
  ASSERT_TRUE(tiles) << error;

  // Builds a new 5 by 5 design on each call, so what one case spoils can't reach the next.
  auto base = [] {
    leveltool::LevelDesign d;
    d.tiles = {".....", ".....", ".....", ".....", "....."};
    d.set("items", "1,1,1,1,0,0");
    d.set("items_weight", "1,1,1,1,1,1");
    d.set("moves", 20);
    d.set("target_1", "2,10,1");
    d.set("target_2", "");
    d.set("target_3", "");
    d.set("target_4", "");
    d.set("score_star_1", 100);
    d.set("score_star_2", 200);
    d.set("score_star_3", 300);
    d.set("doll", 1);
    d.set("target_lbl", "Collect 10 blue pieces");
    return d;
  };
  struct Case {
    const char* name;
    std::function<void(leveltool::LevelDesign&)> spoil;
    const char* expected;  // a part of one problem; empty: the level is sound
  };
  const std::vector<Case> cases = {
      {"sound", [](auto&) {}, ""},
      {"the loader refuses it", [](auto& d) { d.properties.erase(d.properties.begin() + 2); }, "the game refuses it"},
      {"a colour the level never deals", [](auto& d) { d.set("target_1", "2,10,6"); }, "which the level never deals"},
      {"more waffle layers than the board has",
       [](auto& d) {
         // Two cells marked 1 give two layers, one short of the three the target asks for.
         d.waffle = {"11---", "-----", "-----", "-----", "-----"};
         d.set("target_1", "4,3");
       },
       "asks for 3 waffle layers; the board has 2"},
      {"more cages than the board has", [](auto& d) { d.set("target_1", "9,1"); }, "cages; the board has 0"},
      {"collectibles with no exit below",
       [](auto& d) {
         // The collectible's own column ends in a hole at the bottom.
         d.tiles = {".....", ".....", ".....", ".....", "#...."};
         d.items = {"a????", "?????", "?????", "?????", "-????"};
         d.set("target_1", "5,1,1");
         d.set("collectible_signs", "0");
         d.set("collectible_max", 1);
       },
       "no exit for them"},
      {"a collectible that can never fall to its exit",
       [](auto& d) {
         // Here the bottom cell of the collectible's column is open, but the hole in the middle
         // row cuts the way down.
         d.tiles = {".....", ".....", ".#...", ".....", "....."};
         d.items = {"?a???", "?????", "?-???", "?????", "?????"};
         d.set("target_1", "5,1,1");
         d.set("collectible_signs", "1");
       },
       "no collectible can fall to an exit"},
      {"cells under a roof of holes",
       [](auto& d) {
         // Read as row and column from 0, cell (2, 4) is the right end of the middle row: the
         // cells straight and diagonally above it are holes.
         d.tiles = {"..###", "..###", ".....", ".....", "....."};
       },
       "cell (2, 4) is unreachable"},
      {"star scores that do not rise", [](auto& d) { d.set("score_star_2", 50); }, "the star scores must rise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    leveltool::LevelDesign d = base();
    c.spoil(d);
    auto level = leveltool::mapJson(d, *tiles, &error);
    ASSERT_TRUE(level) << error;
    const auto file = dir / "level.json";
    ASSERT_TRUE(leveltool::writeLevel(file, *level, &error)) << error;
    auto problems = leveltool::checkLevelFile(file);
    // The sound case proves that base() itself raises no problem; without it a spoiled case could
    // match on something base() brought along.
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(problems.empty()) << joined(problems);
    } else {
      EXPECT_NE(joined(problems).find(c.expected), std::string::npos) << joined(problems);
    }
  }
  std::filesystem::remove_all(dir);
}
