#pragma once
// Which tutorial page comes when, and what each page says and points at. The overlay (R_Help)
// and the pages' builder both read this table; nothing here touches a scene.
#include <optional>
#include <string>
#include <vector>

// What a page's arrow points at. Board aims are found on the loaded board at run time (the
// first cell that holds the thing taught), so they stay right when a level's layout changes.
enum class HelpAim {
  NONE,
  GROUP,    // a cell of the biggest group standing
  BREAKER,  // a column, row, bomb or X breaker
  BOMB,
  RAINBOW,  // the rainbow piece
  WAFFLE,
  WAFFLE_2,  // a waffle of two layers or more
  CAGE,
  CAGED_WAFFLE,
  BREAKABLE,
  PASS_THROUGH,  // a cell pieces fall through
  MINE,
  COLLECTIBLE,
  LEGO,
  ROCKET,
  TOP_ROW,       // where a side-fed board lets new pieces in
  PLAIN,         // any plain piece (the target of an armed booster)
  TARGETS,       // the level's target panel
  BEGIN_SLOT_1,  // the pre-level booster slots of the level's start popup
  BEGIN_SLOT_2,
  BEGIN_SLOT_3,
};

// What a page brings in that its level's file must hold (the level tool checks it, and that no
// earlier level shows it first); NONE for what every board shows: groups, the breakers a
// player makes, targets, the in-level boosters.
enum class HelpLesson {
  NONE,
  WAFFLE,
  THICK_WAFFLE,
  CRATE,
  PASS_THROUGH,
  CAGE,
  MINE,
  DEEP_MINE,
  COLLECTIBLE,
  INNER_EXIT,
  PLACED_BOMB,
  LEGO,
  ROCKET,
  RAINBOW,
  CAGED_WAFFLE,
  BREAKER_CHAIN,
  SIDE_FEED,
  SIX_COLOURS,
  BEGIN_FIVE_MOVES,  // the map pages: the pre-level booster offered from this level on
  BEGIN_RAINBOW,
  BEGIN_BOMB,
};

struct HelpPage {
  int level = 0;
  int step = 0;
  bool begin = false;   // a map page ("Level 10 Begin Step 1")
  std::string text;     // lines broken by hand so every line fits the card
  std::string picture;  // sprite path of the thing taught
  HelpAim aim = HelpAim::NONE;
  bool twoArrows = false;  // the oven page points at both pieces it swaps
  HelpLesson lesson = HelpLesson::NONE;
};

namespace tutorial {

const std::vector<HelpPage>& pages();
const HelpPage* find(int level, int step, bool begin = false);

// "Prefabs/Play/Help/Level3Step4", the resource path Configuration gives for the page.
std::string resourcePath(int level, int step, bool begin = false);
// "Level 3 Step 4", "Level 10 Begin Step 1".
std::string pageName(int level, int step, bool begin = false);

bool isBoardLevel(int level);
// The step Show() moves to from `step`, when a page follows it there.
std::optional<int> nextShowStep(int level, int step);
// The page that the "next" button opens from `step`, when there is one.
std::optional<int> nextButtonStep(int level, int step);
// Hide() takes the page on show away on these levels ...
bool hideClosesPage(int level);
// ... and ends the tutorial on these, at that step.
bool hideEndsTutorial(int level, int step);
bool arrowAnimates(int level);
bool isMapLevel(int level);

}  // namespace tutorial
