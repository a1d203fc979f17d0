#pragma once
// The in-level settings button. While its popup is open `isclick` is false and the board
// ignores touches. It also answers the back key in a level.
#include "tc/object.h"

class PopupOpener;
class itemGrid;

class R_UISettings : public tc::Component {
 public:
  static bool isclick;

  tc::Ref<PopupOpener> settingsPopup;
  tc::Ref<itemGrid> itmInstance;

  void awake() override { isclick = true; }
  // The back key: the top-most popup takes it first, otherwise it pauses as this button does.
  void update() override;
  void SettingsClick();
};
