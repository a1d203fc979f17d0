/*
 * Chooses and shows the praise for a cascade. ShowInspiringPopup checks that the board is idle and
 * no praise is up, gets the kind from EncouragingFor, plays its sound and starts InspiringPopup,
 * which opens the popup and closes it by its object name. The showingInspiringPopup flag on the
 * screens links the two.
 */
#include "level_opening.h"

#include "configuration.h"
#include "item_grid.h"
#include "level_screens.h"
#include "popup.h"
#include "tc/engine.h"
#include "ui_effects.h"

int EncouragingFor(int cascadeDrops, int threshold) {
  // A threshold of zero or less turns praise off. With 3, a cascade of 2 earns nothing, 3 Great, 4
  // Excellent, and 5 or more Amazing.
  if (threshold <= 0 || cascadeDrops < threshold) return -1;
  if (cascadeDrops >= threshold + 2) return static_cast<int>(Encouraging::AMAZING);
  if (cascadeDrops == threshold + 1) return static_cast<int>(Encouraging::EXCELLENT);
  return static_cast<int>(Encouraging::GREAT);
}

tc::Task InspiringPopup(LevelScreens& screens, PopupOpener* popupOpener, int encouraging) {
  // One is showing: give it a frame and show this one anyway.
  if (screens.showingInspiringPopup) co_await tc::wait::nextFrame();
  screens.showingInspiringPopup = true;
  tc::Ref<PopupOpener> opener = popupOpener;
  if (opener) opener->OpenPopup();
  co_await tc::wait::seconds(1.0f);
  const char* name = encouraging == 0   ? "AmazingPopup(Clone)"
                     : encouraging == 1 ? "ExcellentPopup(Clone)"
                                        : "GreatPopup(Clone)";
  closePopup(screens.engine(), name);
  // The flag stays up for another second after the close, so new praise is refused for about two
  // seconds in all.
  co_await tc::wait::seconds(1.0f);
  screens.showingInspiringPopup = false;
}

bool ShowInspiringPopup(LevelScreens& screens, int cascadeDrops) {
  itemGrid* grid = screens.board.get();
  if (!grid || grid->state != GAME_STATE::WAITING_USER_SWAP || screens.showingInspiringPopup) return false;
  const int threshold = Configuration::instance ? Configuration::instance->encouragingPopup : 3;
  const int kind = EncouragingFor(cascadeDrops, threshold);
  if (kind < 0) return false;
  PopupOpener* opener = kind == 0   ? screens.amazingPopup.get()
                        : kind == 1 ? screens.excellentPopup.get()
                                    : screens.greatPopup.get();
  // Without an opener there is neither sound nor coroutine, and the flag stays untouched.
  if (!opener) return false;
  playSound(screens.engine(), kind == 0 ? "amazingAudio" : kind == 1 ? "exellentAudio" : "greatAudio");
  screens.startCoroutine(InspiringPopup(screens, opener, kind));
  return true;
}
