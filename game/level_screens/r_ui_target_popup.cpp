/*
 * Fills the level-start popup once from the current stage loader and configuration, and leaves the
 * four target slots to R_UITarget.
 */
#include "r_ui_target_popup.h"

#include <algorithm>
#include <string>

#include "configuration.h"
#include "r_ui_target.h"
#include "stage_loader.h"
#include "tc/translations.h"

void R_UITargetPopup::start() {
  StageLoader* level = StageLoader::instance.get();
  if (levelText) levelText->text = tc::trFormat("Level {0}", tc::formatCount(level ? level->Stage : 0));
  int moves = level ? level->moves : 0;
  // R_UITop::start adds the same bonus, so the popup and the bar agree.
  if (Configuration::instance && Configuration::instance->beginFiveMoves) moves += Configuration::instance->plusMoves;
  if (movesText)
    movesText->text =
        tc::trn("{0} move", "{0} moves", static_cast<uint64_t>(std::max(moves, 0)), tc::formatCount(moves));
  R_UITarget::ShowLevelTargets(engine(), icons, amounts, 120);
}
