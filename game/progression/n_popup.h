#pragma once
// The light panel popup: `mainPanel` grows in with a little overshoot and shrinks away, and
// `banker`, a dimming layer behind it, comes and goes with it and catches stray taps.
#include "tc/object.h"

class NPopup : public tc::Component {
 public:
  tc::Ref<tc::GameObject> banker;
  tc::Ref<tc::GameObject> mainPanel;

  static constexpr float kShowTime = 0.3f;
  static constexpr float kHideTime = 0.4f;

  virtual void Show();
  virtual void Hide();
  // The panel is on screen (or on its way in).
  bool IsShown() const { return shown_; }

 private:
  bool shown_ = false;
};
