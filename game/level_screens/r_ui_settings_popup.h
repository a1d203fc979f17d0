#pragma once
// The in-level settings popup: back to the game, to the map, or replay the level.
#include "tc/object.h"

class SceneTransition;

class R_UISettingsPopup : public tc::Component {
 public:
  tc::Ref<SceneTransition> toMap;

  void GoToMap();
  void Replay();
  void CloseButtonClick();
  void ButtonClickAudio();
};
