/*
 * Resumes or leaves a level from the pause popup. Every way out sets R_UISettings::isclick back to
 * true, because the settings button cleared it and the board ignores touches until it is set.
 * Replay and a plain exit run the same transition; a replay first records the current level in
 * autoPopup.
 */
#include "r_ui_settings_popup.h"

#include "configuration.h"
#include "core_kit/scene_transition.h"
#include "item_grid.h"
#include "level_popups.h"
#include "popup.h"
#include "r_ui_leave_popup.h"
#include "r_ui_settings.h"
#include "tc/engine.h"
#include "ui_effects.h"

void R_UISettingsPopup::ButtonClickAudio() { playSound(engine(), "ButtonClickAudio"); }

void R_UISettingsPopup::CloseButtonClick() {
  R_UISettings::isclick = true;
  ButtonClickAudio();
  engine().settings().setInt("canvas", 1);
  if (itemGrid* board = level_popups::findBoard(engine())) board->ResumeAfterPopup();
  if (auto* p = gameObject()->getComponent<Popup>()) p->Close();
}

void R_UISettingsPopup::AskToLeave(bool replay) {
  PopupOpener* opener = leavePopup.get();
  if (opener && findOpenPopup(engine(), opener->instanceName())) return;  // already asking
  tc::GameObject* question = opener ? opener->OpenPopup() : nullptr;
  auto* ask = question ? question->getComponent<R_UILeavePopup>() : nullptr;
  // With no opener, or an opened object without an R_UILeavePopup, the choice is carried out at
  // once; GoToMap and Replay play the click themselves.
  if (!ask) {
    replay ? Replay() : GoToMap();
    return;
  }
  ButtonClickAudio();
  ask->Ask(*this, replay);
}

void R_UISettingsPopup::GoToMap() {
  ButtonClickAudio();
  R_UISettings::isclick = true;
  if (toMap) toMap->PerformTransition();
}

void R_UISettingsPopup::Replay() {
  ButtonClickAudio();
  R_UISettings::isclick = true;
  if (Configuration::instance) Configuration::instance->autoPopup = level_popups::currentLevel();
  if (toMap) toMap->PerformTransition();
}
