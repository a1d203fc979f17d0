/*
 * Ties the tutorial overlay to the board: it tells the board whether help is on, shows a page on
 * the board's tutorial turn and hides one when its booster is used.
 */
#include "r_help.h"

#include "item_grid.h"
#include "stage_loader.h"

tc::Ref<R_Help> R_Help::instance;

void R_Help::awake() {
  // The first overlay to awake keeps the place, and only that one clears it.
  if (!instance) instance = this;
}

void R_Help::onDestroy() {
  if (instance == this) instance.reset();
}

void R_Help::Listen(itemGrid& grid) {
  board_ = &grid;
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
  static constexpr int kOvenLevel = 25;
  static constexpr int kOtherLevels[] = {7, 12, 15, 18};
  // OVEN_BREAKER counts on stage 25 only, every other kind on 7, 12, 15 or 18.
  bool page = false;
  if (kind == BOOSTER_TYPE::OVEN_BREAKER)
    page = sl->Stage == kOvenLevel;
  else
    for (int level : kOtherLevels) page = page || sl->Stage == level;
  if (page) Hide();
}
