#pragma once
// The lose popup: keep playing or skip the level for coins, replay, or leave for the map.
#include "tc/object.h"

namespace tc {
class Engine;
}
#include "tc/ui.h"

class SceneTransition;

class R_UILosePopup : public tc::Component {
 public:
  tc::Ref<SceneTransition> toMap;
  tc::Ref<tc::Text> coinText;
  tc::Ref<tc::Text> skipCost;
  // Skipping is sold only on the player's furthest level: past a level already won it buys nothing.
  tc::Ref<tc::GameObject> skipButton;
  static bool SkipOffered(int level);
  tc::Ref<tc::Text> keepCost;  // price of keeping play, shown on its button
  // Keeping play for a video watched to the end, once a level: the button and a line when no
  // video can be shown.
  tc::Ref<tc::GameObject> videoButton;
  tc::Ref<tc::Text> videoStatus;
  // The targets the level ended short of: icon and what was left, slots with nothing left hidden.
  tc::Ref<tc::Image> missedIcons[4];
  tc::Ref<tc::Text> missedAmounts[4];

  void start() override;
  void ExitButtonClick();
  void ReplayButtonClick();
  void SkipButtonClick();
  void KeepButtonClick();
  void VideoMovesButtonClick();
  // The level has been kept going for a video already (the offer is once a level).
  static bool VideoMovesUsed(tc::Engine& engine);

 private:
  void keepPlaying();
  void refreshCoins();
  void showMissedTargets();
};
