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
  for (int n = 1; n <= 4; ++n) {
    const TARGET_TYPE type = level ? level->targetType(n) : TARGET_TYPE::NONE;
    R_UITarget::ShowSlot(engine(), icons[n - 1].get(), amounts[n - 1].get(), nullptr, type,
                         level ? level->targetAmount(n) : 0, level ? level->targetColor(n) : 0);
  }
  tc::GameObject* slots[4] = {};
  for (int i = 0; i < 4; ++i)
    if (icons[i]) slots[i] = icons[i]->gameObject()->transform().parentObject();
  R_UITarget::CenterSlots(slots, 4, 120);
}
