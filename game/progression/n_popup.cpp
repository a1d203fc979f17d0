/*
 * Opens and closes a panel by scaling it between zero and full size. Both moves share one tween
 * name and stop the earlier tween first, so they never pull on the same panel together. IsShown()
 * turns false as soon as Hide starts, while the panel is still shrinking.
 */
#include "n_popup.h"

#include "tc/engine.h"

namespace {
constexpr const char* kTweenName = "NPopup";
}

void NPopup::Show() {
  tc::GameObject* panel = mainPanel.get();
  if (!panel) return;
  shown_ = true;
  tc::Engine& e = engine();
  e.tweens().stopByName(kTweenName, panel);
  if (banker) banker->setActive(true);
  panel->setActive(true);
  panel->transform().setLocalScale(tc::Vec3::zero());
  e.tweens().scaleTo(panel, tc::Vec3::one()).time(kShowTime).ease(tc::Ease::EaseOutBack).named(kTweenName);
}

void NPopup::Hide() {
  tc::GameObject* panel = mainPanel.get();
  shown_ = false;
  // There is nothing to shrink, so the dimming layer goes at once.
  if (!panel || !panel->activeSelf()) {
    if (banker) banker->setActive(false);
    return;
  }
  tc::Engine& e = engine();
  e.tweens().stopByName(kTweenName, panel);
  tc::Ref<tc::GameObject> dim = banker;
  tc::Ref<tc::GameObject> self = panel;
  e.tweens()
      .scaleTo(panel, tc::Vec3::zero())
      .time(kHideTime)
      .ease(tc::Ease::EaseInBack)
      .named(kTweenName)
      .onComplete([this, self, dim] {
        if (shown_) return;  // shown again while it was leaving
        if (self) self->setActive(false);
        if (dim) dim->setActive(false);
      });
}
