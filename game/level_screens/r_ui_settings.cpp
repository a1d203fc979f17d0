#include "r_ui_settings.h"

#include "popup.h"
#include "tc/engine_statics.h"
#include "ui_effects.h"

bool R_UISettings::isclick = true;

namespace {
// A popup left open when its engine ended must not keep the next engine's board deaf.
const bool kSettingsFlagResets = tc::resetWithEachEngine([] { R_UISettings::isclick = true; });
}  // namespace

void R_UISettings::SettingsClick() {
  isclick = false;
  playSound(engine(), "ButtonClickAudio");
  if (settingsPopup) settingsPopup->OpenPopup();
}
