/*
 * Closes through NDailyLogin when it exists, so its claim button and notice follow.
 */
#include "n_daily_login_popup.h"

#include "map_ui.h"
#include "n_daily_login.h"

void NDailyLoginPopup::CloseButtonClick() {
  map_ui::sfx(engine(), "ButtonClickAudio");
  if (NDailyLogin::Instance)
    NDailyLogin::Instance->HidePopup();
  else
    Hide();
}
