#pragma once
// The in-level coin display, opened when the player has too few coins for what they chose.
#include "tc/object.h"
#include "tc/ui.h"

class R_UIShopPopupPlay : public tc::Component {
 public:
  tc::Ref<tc::Text> coinAmount;

  void start() override { UpdateCoinAmountLabel(); }
  void UpdateCoinAmountLabel();
  void ButtonClickAudio();
};
