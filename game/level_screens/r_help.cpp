/*
 * Holds the table of boosters the tutorial teaches and connects the help overlay to the board's
 * events. Listen passes the board the help flag and subscribes to two signals: a tutorial turn
 * calls Show, and a fired booster may call Hide. The two booster handlers are linked by step,
 * which BoosterPressed moves from 1 to 2 and onBoosterFired requires to be 2.
 */
#include "r_help.h"

#include "item_grid.h"
#include "stage_loader.h"

tc::Ref<R_Help> R_Help::instance;

namespace tutorial_boosters {

const std::vector<TutorialBooster>& all() {
  // Built on the first call and kept for the rest of the run, so the pointers ofKind and ofLevel
  // return into it stay valid.
  static const std::vector<TutorialBooster> list = {
      {BOOSTER_TYPE::SINGLE_BREAKER, 7, "The hammer breaks one\npiece. Tap a piece now!", "UI/Boosters/single_breaker"},
      {BOOSTER_TYPE::ROW_BREAKER, 12, "The row breaker clears\na whole row.\nTap a piece now!",
       "UI/Boosters/row_breaker"},
      {BOOSTER_TYPE::COLUMN_BREAKER, 15, "The column breaker\nclears a whole column.\nTap a piece now!",
       "UI/Boosters/column_breaker"},
      {BOOSTER_TYPE::RAINBOW_BREAKER, 18, "The rainbow booster\nclears a colour.\nTap a piece now!",
       "UI/Boosters/rainbow_breaker"},
      {BOOSTER_TYPE::OVEN_BREAKER, 25, "The oven swaps two\npieces: tap one, then\nthe other.",
       "UI/Boosters/oven_breaker"},
  };
  return list;
}

const TutorialBooster* ofKind(BOOSTER_TYPE kind) {
  for (const TutorialBooster& b : all())
    if (b.kind == kind) return &b;
  return nullptr;
}

const TutorialBooster* ofLevel(int level) {
  for (const TutorialBooster& b : all())
    if (b.level == level) return &b;
  return nullptr;
}

}  // namespace tutorial_boosters

void R_Help::awake() {
  // The first overlay to awake keeps the slot; onDestroy clears it only for that same object.
  if (!instance) instance = this;
}

void R_Help::onDestroy() {
  if (instance == this) instance.reset();
}

void R_Help::Listen(itemGrid& grid) {
  board_ = &grid;
  // Passes on the flag as it is now; later changes reach the board through SetHelp.
  grid.SetTutorial(help);
  turn_ = grid.events.tutorialTurn.subscribe([this] { Show(); });
  booster_ = grid.events.boosterFired.subscribe([this](BOOSTER_TYPE kind) { onBoosterFired(kind); });
}

void R_Help::SetHelp(bool on) {
  help = on;
  if (itemGrid* g = board_.get()) g->SetTutorial(on);
}

void R_Help::BoosterPressed(int /*level*/) {
  Hide();
  if (step == 1) step = 2;
}

void R_Help::onBoosterFired(BOOSTER_TYPE kind) {
  // The second page of a booster's level asks for that booster; using it ends the page.
  StageLoader* sl = StageLoader::instance.get();
  if (!sl || step != 2) return;
  // These levels repeat the ones in all(), so change both together.
  static constexpr int kOvenLevel = 25;
  static constexpr int kOtherLevels[] = {7, 12, 15, 18};
  bool page = false;
  if (kind == BOOSTER_TYPE::OVEN_BREAKER)
    page = sl->Stage == kOvenLevel;
  else
    for (int level : kOtherLevels) page = page || sl->Stage == level;
  if (page) Hide();
}
