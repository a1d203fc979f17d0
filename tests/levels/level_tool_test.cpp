// The level tool passes every shipped level and refuses levels the board can not play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "level_check.h"
#include "level_docs.h"
#include "level_file.h"
#include "measure.h"
#include "specials_alone.h"
#include "tc/files.h"

namespace {

// Levels are read from the source tree, so the tests check the files as they are edited there.
const std::filesystem::path kLevels = std::filesystem::path(TC_SOURCE_RESOURCE_DIR) / "Levels";
const std::filesystem::path kFixtures = TC_LEVEL_FIXTURES;

// The checks as the tool runs them, the real board playing the special pieces alone.
leveltool::CheckOptions withBoard(int level = 0) {
  // Every caller here leaves level at 0; which level is under test then comes from the file handed
  // to the checker.
  leveltool::CheckOptions o;
  o.level = level;
  // The checker calls this back with the level's file and stage. It borrows the process-wide
  // session instead of making one, because the board's managers exist once per process and a
  // second live session would clash with them.
  o.specialsAlone = [](const std::filesystem::path& file, int stage) {
    return balance::winsWithSpecialsAlone(balance::processSession({TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR}),
                                          file, stage, 40);
  };
  return o;
}

// A scratch folder with the shared tileset, for levels written by a test.
struct Scratch {
  // The process id keeps test programs running side by side out of each other's folder. Two
  // Scratch objects in one process would share it, and the first destroyed would delete the
  // other's files, so each test holds just one.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tc-leveltool-" + std::to_string(::getpid()));
  Scratch() {
    std::filesystem::create_directories(dir);
    // Overwriting lets a folder left behind by an aborted run with the same process id be reused
    // instead of throwing.
    std::filesystem::copy_file(kLevels / "tileset.json", dir / "tileset.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Runs on a failed ASSERT too, since that returns from the test body and unwinds its locals.
  ~Scratch() { std::filesystem::remove_all(dir); }
};

// No problems give an empty string; otherwise each problem ends with a newline, so one substring
// search covers the whole list and a failure prints one problem a line.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

TEST(LevelTool, AcceptsEveryShippedLevel) {
  std::map<int, std::filesystem::path> campaign;
  for (int level = 1; level <= 100; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The map is filled as the levels are checked one by one, because the campaign check after the
    // loop needs all hundred together.
    campaign[level] = kLevels / (std::to_string(level) + ".json");
    auto problems = leveltool::checkLevelFile(campaign[level], withBoard());
    EXPECT_TRUE(problems.empty()) << joined(problems);
  }
  auto across = leveltool::checkCampaign(campaign, kLevels / "tunables.json");
  EXPECT_TRUE(across.empty()) << joined(across);
}

// The levels as they shipped before: 72 and 78 drain round their caged top rows, 76's inner
// exits are out of every toy's reach, and 18 teaches breakers that set each other off with
// none placed so, and is won by its bombs alone.
TEST(LevelTool, FindsWhatThePlayerHitOnTheOldLevels) {
  Scratch scratch;
  struct Case {
    int level;
    // Parts of problems that must all turn up; further problems in the same level do not fail the
    // test.
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {72, {"the board can drain: 24 cells"}},
      {78, {"the board can drain: 47 cells"}},
      {76,
       {"collectible exit (5, 0): no toy can reach it", "collectible exit (7, 6): no toy can reach it",
        "page \"Level 76 Step 1\" teaches toy exits inside the board, which the level can not show"}},
      {18,
       {"page \"Level 18 Step 1\" teaches breakers that set each other off",
        "won without a move by tapping the special pieces it starts with"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("old level " + std::to_string(c.level));
    // Drops the fixture's old_ prefix, so old_72.json becomes 72.json, named like a shipped level
    // and lying beside the tileset copy.
    const auto file = scratch.dir / (std::to_string(c.level) + ".json");
    std::filesystem::copy_file(kFixtures / ("old_" + std::to_string(c.level) + ".json"), file,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string problems = joined(leveltool::checkLevelFile(file, withBoard()));
    for (const std::string& e : c.expected) EXPECT_NE(problems.find(e), std::string::npos) << problems;
  }
}

TEST(LevelTool, RefusesLevelsTheBoardCanNotPlay) {
  Scratch scratch;
  const auto& dir = scratch.dir;
  std::string error;
  auto tiles = leveltool::Tileset::load(dir / "tileset.json", &error);
  ASSERT_TRUE(tiles) << error;

  // A sound five by five level that each case spoils in one respect. It has to pass untouched, as
  // the first case proves, or a refusal further down could come from the base and not from the
  // spoiling.
  auto base = [] {
    leveltool::LevelDesign d;
    d.tiles = {".....", ".....", ".....", ".....", "....."};
    d.set("items", "1,1,1,1,0,0");
    d.set("items_weight", "1,1,1,1,1,1");
    d.set("moves", 20);
    // Type, amount, colour: ten pieces of colour 1. The case that swaps in colour 6 fails because
    // the sixth entry of items is 0.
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
         // Two cells with one layer each make 2, one short of the 3 asked for below.
         d.waffle = {"11---", "-----", "-----", "-----", "-----"};
         d.set("target_1", "4,3");
       },
       "asks for 3 waffle layers; the board has 2"},
      {"more cages than the board has", [](auto& d) { d.set("target_1", "9,1"); }, "cages; the board has 0"},
      {"collectibles with no exit below",
       [](auto& d) {
         // The toy starts in column 0 and the exit is marked there too, but that column's bottom
         // cell is a hole.
         d.tiles = {".....", ".....", ".....", ".....", "#...."};
         d.items = {"a????", "?????", "?????", "?????", "-????"};
         d.set("target_1", "5,1,1");
         d.set("collectible_signs", "0");
         d.set("collectible_max", 1);
       },
       "no exit for them"},
      {"a collectible that can never fall to its exit",
       [](auto& d) {
         // Here the exit in column 1 does exist, but the hole at (2, 1) lies between it and the
         // toy starting at (0, 1).
         d.tiles = {".....", ".....", ".#...", ".....", "....."};
         d.items = {"?a???", "?????", "?-???", "?????", "?????"};
         d.set("target_1", "5,1,1");
         d.set("collectible_signs", "1");
       },
       "no collectible can fall to an exit"},
      {"cells under a roof of holes",
       [](auto& d) {
         // Cell (2, 4) has holes both straight above at (1, 4) and diagonally above at (1, 3), so
         // nothing drops or slides into it.
         d.tiles = {"..###", "..###", ".....", ".....", "....."};
       },
       "cell (2, 4) is unreachable"},
      {"star scores that do not rise", [](auto& d) { d.set("score_star_2", 50); }, "the star scores must rise"},
      {"a caged top row the refill can not pass",
       [](auto& d) {
         // Cages fill the top row, which leaves 25 - 5 = 20 cells below that no refill reaches.
         d.lock = {"ccccc", "-----", "-----", "-----", "-----"};
       },
       "the board can drain: 20 cells stay empty once cleared"},
      {"a mine ledge with room to slide round it",
       [](auto& d) {
         // The ledge covers only columns 1 and 2 of the middle row, so pieces still come down
         // beside it and no problem may be reported.
         d.items = {"?????", "?????", "?22??", "?????", "?????"};
       },
       ""},
      {"an exit inside the board that no toy can reach",
       [](auto& d) {
         d.tiles = {".....", ".....", ".....", "#....", "#...."};
         d.items = {"???a?", "?????", "?????", "-????", "-????"};
         d.set("target_1", "5,2,1");
         d.set("collectible_signs", "3");
         // Cells are numbered row by row: 10 = 2 * 5 + 0 is cell (2, 0), the lowest cell of column
         // 0 above the holes.
         d.set("collectible_node", "10");
         // Toys start and come in at column 3 only. Even shifting one column with each row, one
         // would be no further than column 1 by row 2.
         d.set("collectible_maker", "3");
         d.set("collectible_max", 1);
       },
       "collectible exit (2, 0): no toy can reach it from where toys start or come in"},
      {"toys coming in over the exit inside the board",
       [](auto& d) {
         d.tiles = {".....", ".....", ".....", "#....", "#...."};
         d.items = {"???a?", "?????", "?????", "-????", "-????"};
         d.set("target_1", "5,2,1");
         d.set("collectible_signs", "3");
         d.set("collectible_node", "10");
         // The one difference from the case before: toys also come in at column 0, straight above
         // the exit.
         d.set("collectible_maker", "0,3");
         d.set("collectible_max", 1);
       },
       ""},
      {"a rainbow that alone meets the target",
       [](auto& d) {
         // Tapping the rainbow in the centre is enough for a target of one, which the checker
         // learns by playing the board through withBoard.
         d.items = {"?????", "?????", "??*??", "?????", "?????"};
         d.set("target_1", "10,1");
       },
       "won without a move by tapping the special pieces it starts with"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    leveltool::LevelDesign d = base();
    c.spoil(d);
    auto level = leveltool::mapJson(d, *tiles, &error);
    ASSERT_TRUE(level) << error;
    const auto file = dir / "level.json";
    // The checker takes a file, not a design, so each case overwrites the same level.json next to
    // the tileset.
    ASSERT_TRUE(leveltool::writeLevel(file, *level, &error)) << error;
    auto problems = leveltool::checkLevelFile(file, withBoard());
    // The sound cases need their own branch: searching for an empty string always succeeds, so the
    // other one would pass whatever was reported.
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(problems.empty()) << joined(problems);
    } else {
      EXPECT_NE(joined(problems).find(c.expected), std::string::npos) << joined(problems);
    }
  }
}

// docs/levels.md is written from the level files and the tutorial table; it must say what they
// hold (run `tumblecrate-leveltool docs resources/Levels docs/levels.md` after changing either).
TEST(LevelTool, TheLevelsPageSaysWhatTheFilesHold) {
  const auto page = std::filesystem::path(TC_SOURCE_RESOURCE_DIR).parent_path() / "docs" / "levels.md";
  auto committed = tc::readFile(page);
  ASSERT_TRUE(committed) << page;
  // Compared as whole text, so even a changed space or line ending in the page fails.
  EXPECT_EQ(*committed, leveltool::levelsPage(kLevels));
}
