#pragma once
// The in-level settings popup: back to the game, to the map, or replay the level.
#include "tc/object.h"

class PopupOpener;
class SceneTransition;

class R_UISettingsPopup : public tc::Component {
 public:
  tc::Ref<SceneTransition> toMap;
  tc::Ref<PopupOpener> leavePopup;

  // The map and replay buttons: both leave the level and lose its life, so they ask first
  // (straight on when there is no question to ask).
  void AskToLeave(bool replay);
  void GoToMap();
  void Replay();
  void CloseButtonClick();
  void ButtonClickAudio();
};
