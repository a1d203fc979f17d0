#include "r_ui_settings.h"

#include "popup.h"
#include "tc/engine.h"
#include "tc/engine_statics.h"
#include "tc/ui.h"
#include "ui_effects.h"

bool R_UISettings::isclick = true;

namespace {
// A popup left open when its engine ended must not keep the next engine's board deaf.
const bool kSettingsFlagResets = tc::resetWithEachEngine([] { R_UISettings::isclick = true; });
}  // namespace

void R_UISettings::update() {
  tc::Engine& e = engine();
  if (!e.input().backPressed || backToTopPopup(e)) return;
  // Only when the pause button itself could be pressed (not while the level is being left).
  for (tc::Button* b : gameObject()->getComponentsInChildren<tc::Button>())
    if (b->interactable && b->isActiveAndEnabled()) {
      b->click();
      return;
    }
}

void R_UISettings::SettingsClick() {
  isclick = false;
  playSound(engine(), "ButtonClickAudio");
  if (settingsPopup) settingsPopup->OpenPopup();
}
