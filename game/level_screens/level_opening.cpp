#include "level_opening.h"

#include "configuration.h"
#include "item_grid.h"
#include "popup.h"
#include "tc/engine.h"
#include "ui_effects.h"

tc::Task StartTargetPopup(itemGrid& grid, std::function<void()> whenPlayable) {
  tc::Engine& e = grid.engine();
  grid.state = GAME_STATE::OPENING_POPUP;
  co_await tc::wait::seconds(0.5f);
  playSound(e, "PopupTargetAudio");
  if (grid.targetPopup) grid.targetPopup->OpenPopup();
  co_await tc::wait::seconds(1.0f);
  closePopup(e, "Target(Clone)");
  co_await tc::wait::seconds(0.5f);
  grid.state = GAME_STATE::WAITING_USER_SWAP;
  if (whenPlayable) whenPlayable();
  if (Configuration::instance && Configuration::instance->beginFiveMoves) grid.startCoroutine(Plus5MovesPopup(grid));
}

tc::Task Plus5MovesPopup(itemGrid& grid) {
  if (Configuration::instance) Configuration::instance->beginFiveMoves = false;
  if (grid.plus5MovesPopup) grid.plus5MovesPopup->OpenPopup();
  co_await tc::wait::seconds(1.0f);
  closePopup(grid.engine(), "Plus5MovesPopup(Clone)");
}

int EncouragingFor(int cascadeDrops, int threshold) {
  if (threshold <= 0 || cascadeDrops < threshold) return -1;
  if (cascadeDrops >= threshold + 2) return static_cast<int>(Encouraging::AMAZING);
  if (cascadeDrops == threshold + 1) return static_cast<int>(Encouraging::EXCELLENT);
  return static_cast<int>(Encouraging::GREAT);
}

tc::Task InspiringPopup(itemGrid& grid, PopupOpener* popupOpener, int encouraging) {
  // One is showing: give it a frame and show this one anyway.
  if (grid.showingInspiringPopup) co_await tc::wait::nextFrame();
  grid.showingInspiringPopup = true;
  tc::Ref<PopupOpener> opener = popupOpener;
  if (opener) opener->OpenPopup();
  co_await tc::wait::seconds(1.0f);
  const char* name = encouraging == 0 ? "AmazingPopup(Clone)" : encouraging == 1 ? "ExcellentPopup(Clone)" : "GreatPopup(Clone)";
  closePopup(grid.engine(), name);
  co_await tc::wait::seconds(1.0f);
  grid.showingInspiringPopup = false;
}

bool ShowInspiringPopup(itemGrid& grid, int cascadeDrops) {
  if (grid.state != GAME_STATE::WAITING_USER_SWAP || grid.showingInspiringPopup) return false;
  const int threshold = Configuration::instance ? Configuration::instance->encouragingPopup : 3;
  const int kind = EncouragingFor(cascadeDrops, threshold);
  if (kind < 0) return false;
  PopupOpener* opener = kind == 0 ? grid.amazingPopup.get() : kind == 1 ? grid.excellentPopup.get() : grid.greatPopup.get();
  if (!opener) return false;
  playSound(grid.engine(), kind == 0 ? "amazingAudio" : kind == 1 ? "exellentAudio" : "greatAudio");
  grid.startCoroutine(InspiringPopup(grid, opener, kind));
  return true;
}
