#pragma once
// The daily reward popup itself: the light panel popup with a close button that puts the
// streak's popup away the way the controller does.
#include "n_popup.h"
#include "tc/ui.h"

class NDailyLoginPopup : public NPopup {
 public:
  tc::Ref<tc::Button> closeButton;
  void CloseButtonClick();
};
