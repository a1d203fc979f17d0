/*
 * Holds the tutorial's page table and the small rules that decide which page follows which. The
 * table is built once, from literal rows plus one row for each entry of the booster bar's table,
 * and a page is looked up by level, step and whether it belongs to the map. The step rules count
 * without consulting the table, so a new page that Show() should reach needs both a row and a
 * changed rule. Nothing here remembers which page is on show: level and step come in with each
 * call.
 */
#include "tutorial_pages.h"

#include <algorithm>

#include "r_help.h"

namespace tutorial {

namespace {
// Levels from 6 up must be listed here for nextShowStep() to give them a first page; 1 to 5 have
// cases of their own there.
constexpr int kBoardLevels[] = {1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 15, 16, 18, 25, 31, 61, 76};
constexpr int kMapLevels[] = {10, 20, 23};

// The array's length is deduced, so lists of different sizes share this one search and can grow
// without a count to update.
template <size_t N>
bool among(const int (&list)[N], int level) {
  return std::find(std::begin(list), std::end(list), level) != std::end(list);
}

const char* const kItems = "Prefabs/items/";
const char* const kToys = "Prefabs/Collectable Items/";
std::string item(const char* name) { return std::string(kItems) + name; }
std::string toy(const char* name) { return std::string(kToys) + name; }
std::string booster(const char* name) { return std::string("UI/Boosters/") + name; }
}  // namespace

// Built on the first call and never changed afterwards, so references and pointers into it stay
// valid while the program runs. The booster table is read at that moment only.
const std::vector<HelpPage>& pages() {
  static const std::vector<HelpPage> all = [] {
    // Rows fill HelpPage by position, so a row that names a lesson must spell out twoArrows before
    // it, even when false.
    std::vector<HelpPage> list = {
        {1, 1, false, "Tap two or more pieces\nof one colour that touch\nto clear them.", item("bluebox"),
         HelpAim::GROUP},
        {1, 2, false, "Clear five or more and\na breaker is left.\nTap it to fire it!", item("blue_column"),
         HelpAim::NONE},
        {1, 3, false, "Collect the pieces shown\nhere before your moves\nrun out.", item("redbox"), HelpAim::TARGETS},
        {2, 1, false, "A group of five leaves\na column breaker.", item("green_column"), HelpAim::GROUP},
        {2, 2, false, "Tap a breaker to fire it.\nIt costs no move!", item("green_column"), HelpAim::BREAKER},
        {2, 3, false, "Clear the green pieces\nto meet the target.", item("greenbox"), HelpAim::TARGETS},
        {3, 1, false, "Clear a piece on a waffle\nto take a layer off it.", toy("waffle_1"), HelpAim::WAFFLE, false,
         HelpLesson::WAFFLE},
        {3, 2, false, "The middle waffles have\ntwo layers: clear there\ntwice.", toy("waffle_2"), HelpAim::WAFFLE_2,
         false, HelpLesson::THICK_WAFFLE},
        {3, 3, false, "Wear down every waffle\nto meet the target.", toy("waffle_1"), HelpAim::TARGETS},
        {3, 4, false, "Big groups on waffles\nclear many layers.", toy("waffle_2"), HelpAim::WAFFLE},
        {3, 5, false, "Fire breakers over the\nwaffles to finish fast.", item("blue_row"), HelpAim::WAFFLE},
        {4, 1, false, "Crates break when you\nclear a piece next\nto them.", toy("breakable"), HelpAim::BREAKABLE,
         false, HelpLesson::CRATE},
        {4, 2, false, "Pieces fall straight\nthrough these cells.", item("orangebox"), HelpAim::PASS_THROUGH, false,
         HelpLesson::PASS_THROUGH},
        {4, 3, false, "Break every crate\nto win the level.", toy("breakable"), HelpAim::TARGETS},
        {5, 1, false, "A caged piece stays put,\nbut it still joins\nits group.", toy("Locked"), HelpAim::CAGE, false,
         HelpLesson::CAGE},
        {5, 2, false, "Clear its group to free\nthe piece from its cage.", toy("Locked"), HelpAim::CAGE},
        {6, 1, false, "Toy mines lose a layer\neach time a piece next\nto them is cleared.", toy("toymine_2"),
         HelpAim::MINE, false, HelpLesson::MINE},
        {7, 1, false, "Bring the toys down to\nthe crates below.", toy("toy_1"), HelpAim::COLLECTIBLE, false,
         HelpLesson::COLLECTIBLE},
        {9, 1, false, "Six leave a bomb, seven\nor more an X breaker.\nTap the bomb to fire it!", item("red_bomb"),
         HelpAim::BOMB, false, HelpLesson::PLACED_BOMB},
        {12, 1, false, "Lego boxes open when a\npiece of their colour\nnext to them is cleared.", toy("lego_box_1"),
         HelpAim::LEGO, false, HelpLesson::LEGO},
        {13, 1, false, "Rockets rise in the\nmarked bottom cells.", toy("rocket_1"), HelpAim::ROCKET, false,
         HelpLesson::ROCKET},
        {13, 2, false, "Clear a rocket with its\ncolour to launch it.", toy("rocket_1"), HelpAim::ROCKET},
        {15, 1, false, "Tap the rainbow piece\nto clear the board!", item("colorcone"), HelpAim::RAINBOW, false,
         HelpLesson::RAINBOW},
        {16, 1, false, "Free the cage first,\nthen wear the waffle\nunder it down.", toy("waffle_3"),
         HelpAim::CAGED_WAFFLE, false, HelpLesson::CAGED_WAFFLE},
        {18, 1, false, "Fire a breaker next to\nanother: both go off as\none bigger blast!", item("purple_bomb"),
         HelpAim::BREAKER, false, HelpLesson::BREAKER_CHAIN},
        {25, 1, false, "New pieces come in at\nthe top corner and slide\ndown the stairs.", item("yellowbox"),
         HelpAim::TOP_ROW, false, HelpLesson::SIDE_FEED},
        {31, 1, false, "These mines have many\nlayers: hit them again\nand again.", toy("toymine_4"), HelpAim::MINE,
         false, HelpLesson::DEEP_MINE},
        {61, 1, false, "Six colours at once!\nLook for big groups.", item("purplebox"), HelpAim::GROUP, false,
         HelpLesson::SIX_COLOURS},
        {76, 1, false, "Toys also leave by the\ncells over the holes.", toy("toy_2"), HelpAim::COLLECTIBLE, false,
         HelpLesson::INNER_EXIT},
        {10, 1, true, "Pick five more moves\nbefore you play.", booster("begin_five_moves"), HelpAim::BEGIN_SLOT_1,
         false, HelpLesson::BEGIN_FIVE_MOVES},
        {20, 1, true, "The rainbow booster puts\na rainbow piece on\nthe board.", booster("begin_rainbow_breaker"),
         HelpAim::BEGIN_SLOT_2, false, HelpLesson::BEGIN_RAINBOW},
        {23, 1, true, "The bomb booster starts\nthe level with a bomb.", booster("begin_bomb_breaker"),
         HelpAim::BEGIN_SLOT_3, false, HelpLesson::BEGIN_BOMB},
    };
    // The booster pages speak of the booster their level arms, from the booster bar's table.
    for (const TutorialBooster& b : tutorial_boosters::all())
      list.push_back({b.level, 2, false, b.words, b.icon, HelpAim::PLAIN, b.kind == BOOSTER_TYPE::OVEN_BREAKER});
    // Each booster row is step 2 of its level, and only the oven breaker's gets two arrows. Its
    // lesson stays NONE, as no field is given for it.
    return list;
  }();
  return all;
}

// The first match wins, so a booster row with the same level, step and begin as a literal row
// would never be found. Level 10's page is found only with begin true; null means no such page.
const HelpPage* find(int level, int step, bool begin) {
  for (const HelpPage& p : pages())
    if (p.level == level && p.step == step && p.begin == begin) return &p;
  return nullptr;
}

// The map page of level 10 gives "Prefabs/Play/Help/Level10BeginStep1", without the spaces that
// pageName() puts in.
std::string resourcePath(int level, int step, bool begin) {
  return "Prefabs/Play/Help/Level" + std::to_string(level) + (begin ? "Begin" : "") + "Step" + std::to_string(step);
}

std::string pageName(int level, int step, bool begin) {
  return "Level " + std::to_string(level) + (begin ? " Begin" : "") + " Step " + std::to_string(step);
}

bool isBoardLevel(int level) { return among(kBoardLevels, level); }
bool isMapLevel(int level) { return among(kMapLevels, level); }

// Step 0 stands for no page shown yet. Level 3 runs 0, 1, 2, 3, 4, 5 and then gets nullopt.
std::optional<int> nextShowStep(int level, int step) {
  // Level 1's second page and level 13's come from the page's "next" button, and the booster
  // levels' second pages from the booster button, never from Show().
  int last = 1;
  switch (level) {
    case 1:
      // Show() gives 1 from 0 and 3 from 2; from 1 it gives nothing, because nextButtonStep()
      // supplies page 2.
      if (step == 0 || step == 2) return step + 1;
      return std::nullopt;
    case 2:
    case 4:
      last = 3;
      break;
    case 3:
      last = 5;
      break;
    case 5:
      last = 2;
      break;
    default:
      // The map levels 10, 20 and 23 stop here, as they are not board levels. Other listed levels
      // keep last at 1, so level 6 gives 1 from step 0 and nothing from step 1.
      if (!isBoardLevel(level)) return std::nullopt;
  }
  if (step < last) return step + 1;
  return std::nullopt;
}

// Fills the gap nextShowStep() leaves after page 1 on these two levels. Level 1 then goes on to
// page 3 through Show(), while level 13 ends its count at 2.
std::optional<int> nextButtonStep(int level, int step) {
  if ((level == 1 || level == 13) && step == 1) return 2;
  return std::nullopt;
}

// Independent of hideEndsTutorial(): levels 1 to 5 are closed without ending, 6 and 9 do both, and
// 13 is in neither list.
bool hideClosesPage(int level) {
  constexpr int levels[] = {1, 2, 3, 4, 5, 6, 7, 9, 12, 15, 18, 25};
  return among(levels, level);
}

// For the second list the step matters: level 7 at step 1 gives false, at step 2 true. Levels in
// the first list give true whatever the step.
bool hideEndsTutorial(int level, int step) {
  constexpr int always[] = {6, 9, 16, 31, 61, 76};
  constexpr int atTwo[] = {7, 12, 15, 18, 25};
  return among(always, level) || (step == 2 && among(atTwo, level));
}

// Takes board and map levels in one list, so 10, 20 and 23 count here too.
bool arrowAnimates(int level) {
  constexpr int levels[] = {1, 2, 3, 4, 5, 6, 7, 10, 12, 15, 18, 20, 23, 25};
  return among(levels, level);
}

}  // namespace tutorial
