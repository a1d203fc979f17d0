/*
 * Writes the player's coin count into the label, or 0 without a CoreData, and plays the click
 * sound.
 */
#include "r_ui_shop_popup_play.h"

#include <string>

#include "core_data.h"
#include "tc/translations.h"
#include "ui_effects.h"

void R_UIShopPopupPlay::UpdateCoinAmountLabel() {
  if (coinAmount) coinAmount->text = tc::formatCount(CoreData::instance ? CoreData::instance->GetPlayerCoin() : 0);
}

void R_UIShopPopupPlay::ButtonClickAudio() { playSound(engine(), "ButtonClickAudio"); }
