#pragma once
// The lose popup: keep playing or skip the level for coins, replay, or leave for the map.
#include "tc/object.h"
#include "tc/ui.h"

class SceneTransition;

class R_UILosePopup : public tc::Component {
 public:
  tc::Ref<SceneTransition> toMap;
  tc::Ref<tc::Text> coinText;
  tc::Ref<tc::Text> skipCost;
  tc::Ref<tc::Text> keepCost;  // price of keeping play, shown on its button
  // The targets the level ended short of: icon and what was left, slots with nothing left hidden.
  tc::Ref<tc::Image> missedIcons[4];
  tc::Ref<tc::Text> missedAmounts[4];

  void start() override;
  void ExitButtonClick();
  void ReplayButtonClick();
  void SkipButtonClick();
  void KeepButtonClick();

 private:
  void refreshCoins();
  void showMissedTargets();
};
