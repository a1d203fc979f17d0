/*
 * Asks whether to replay or leave, closes itself on either answer, and passes a yes to the pause
 * popup given to Ask.
 */
#include "r_ui_leave_popup.h"

#include "popup.h"
#include "r_ui_settings_popup.h"
#include "tc/engine.h"
#include "tc/translations.h"
#include "ui_effects.h"

void R_UILeavePopup::Ask(R_UISettingsPopup& from, bool toReplay) {
  pause = &from;
  replay = toReplay;
  if (title) title->text = tc::tr(toReplay ? "Replay?" : "Leave?");
  if (leaveText) leaveText->text = tc::tr(toReplay ? "Replay" : "Leave");
}

void R_UILeavePopup::LeaveButtonClick() {
  R_UISettingsPopup* p = pause.get();
  if (auto* popup = gameObject()->getComponent<Popup>()) popup->Close();
  // Checked after closing, so the question goes away even when no pause popup remains to act.
  if (!p) return;
  if (replay)
    p->Replay();
  else
    p->GoToMap();
}

void R_UILeavePopup::StayButtonClick() {
  playSound(engine(), "ButtonClickAudio");
  if (auto* popup = gameObject()->getComponent<Popup>()) popup->Close();
}
