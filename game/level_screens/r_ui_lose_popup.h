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

  void start() override;
  void ExitButtonClick();
  void ReplayButtonClick();
  void SkipButtonClick();
  void KeepButtonClick();

 private:
  void refreshCoins();
};
