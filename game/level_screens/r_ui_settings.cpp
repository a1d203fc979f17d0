#include "r_ui_settings.h"

#include "popup.h"
#include "ui_effects.h"

void R_UISettings::SettingsClick() {
  isclick = false;
  playSound(engine(), "ButtonClickAudio");
  if (settingsPopup) settingsPopup->OpenPopup();
}
