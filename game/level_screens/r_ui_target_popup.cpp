/*
 * Fills the popup once from the loaded level, with level number 0 if there is none. The
 * beginFiveMoves extra is added as in R_UITop::start, so both show the same moves.
 */
#include "r_ui_target_popup.h"

#include <string>

#include "configuration.h"
#include "r_ui_target.h"
#include "stage_loader.h"

void R_UITargetPopup::start() {
  StageLoader* level = StageLoader::instance.get();
  if (levelText) levelText->text = "Level " + std::to_string(level ? level->Stage : 0);
  int moves = level ? level->moves : 0;
  if (Configuration::instance && Configuration::instance->beginFiveMoves) moves += Configuration::instance->plusMoves;
  if (movesText) movesText->text = std::to_string(moves) + " moves";
  R_UITarget::ShowLevelTargets(engine(), icons, amounts, 120);
}
