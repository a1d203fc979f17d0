#include "r_ui_lose_popup.h"

#include <string>

#include "coin_shop.h"
#include "configuration.h"
#include "core_data.h"
#include "core_kit/scene_transition.h"
#include "item_grid.h"
#include "level_popups.h"
#include "popup.h"
#include "r_ui_target.h"
#include "stage_loader.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "ui_effects.h"

namespace {
constexpr int kKeepPlayingMoves = 5;
constexpr float kMissedSlotSpacing = 120;
int coinsOwned() { return CoreData::instance ? CoreData::instance->GetPlayerCoin() : 0; }
// Takes `price` coins; false (nothing taken) when the player has fewer.
bool pay(int price) {
  CoreData* data = CoreData::instance.get();
  if (!data || data->GetPlayerCoin() < price) return false;
  data->SavePlayerCoin(data->GetPlayerCoin() - price);
  return true;
}
}  // namespace

void R_UILosePopup::refreshCoins() {
  if (coinText) coinText->text = std::to_string(coinsOwned());
}

void R_UILosePopup::showMissedTargets() {
  StageLoader* level = StageLoader::instance.get();
  itemGrid* board = level_popups::findBoard(engine());
  tc::GameObject* slots[4] = {};
  for (int n = 1; n <= 4; ++n) {
    const int left = board ? board->TargetLeft(n) : 0;
    const TARGET_TYPE type = level && left > 0 ? level->targetType(n) : TARGET_TYPE::NONE;
    tc::Image* icon = missedIcons[n - 1].get();
    R_UITarget::ShowSlot(engine(), icon, missedAmounts[n - 1].get(), nullptr, type, left,
                         level ? level->targetColor(n) : 0);
    if (icon) slots[n - 1] = icon->gameObject()->transform().parentObject();
  }
  R_UITarget::CenterSlots(slots, 4, kMissedSlotSpacing);
}

void R_UILosePopup::start() {
  Configuration* cfg = Configuration::instance.get();
  refreshCoins();
  showMissedTargets();
  if (skipCost && cfg) skipCost->text = std::to_string(cfg->skipLevelCost);
  if (keepCost && cfg) keepCost->text = std::to_string(cfg->keepPlayingCost);
  if (auto* ads = engine().find("NAdADSManager")) ads->sendMessage("NShowAds");
}

void R_UILosePopup::ExitButtonClick() {
  playSound(engine(), "ButtonClickAudio");
  if (toMap) toMap->PerformTransition();
}

void R_UILosePopup::ReplayButtonClick() {
  playSound(engine(), "ButtonClickAudio");
  if (Configuration::instance) Configuration::instance->autoPopup = level_popups::currentLevel();
  if (toMap) toMap->PerformTransition();
}

void R_UILosePopup::SkipButtonClick() {
  tc::Engine& e = engine();
  playSound(e, "ButtonClickAudio");
  Configuration* cfg = Configuration::instance.get();
  const int price = cfg ? cfg->skipLevelCost : 0;
  const int level = level_popups::currentLevel();
  {
    // The price, the level passed (its record, the next level, the stars' coins) and the life
    // given back reach the disk together.
    tc::Change change("level skip");
    if (!pay(price)) {
      openCoinShop(e);
      return;
    }
    // A paid skip passes the level as a win does, so it gives the life back as a win does.
    if (itemGrid* board = level_popups::findBoard(e); board && board->SkipLevel(level)) {
      level_popups::giveBackLevelLife();
      if (cfg) cfg->lives.SaveLifeInfo();
    }
  }
  playSound(e, "CoinPayAudio");
  refreshCoins();
  if (cfg) cfg->autoPopup = level_popups::levelAfter(level);
  if (toMap) toMap->PerformTransition();
}

void R_UILosePopup::KeepButtonClick() {
  tc::Engine& e = engine();
  playSound(e, "ButtonClickAudio");
  Configuration* cfg = Configuration::instance.get();
  // Too few coins: straight to the shop, not a video first that ends in the shop anyway.
  if (!pay(cfg ? cfg->keepPlayingCost : 0)) {
    openCoinShop(e);
    return;
  }
  // The extra moves are paid with coins, so the video carries no reward.
  if (auto* ads = e.find("NAdADSManager")) ads->sendMessage("ShowRewardedVideo");
  playSound(e, "CoinPayAudio");
  refreshCoins();
  // The top bar hears of the five moves from the board.
  if (itemGrid* board = level_popups::findBoard(e)) board->KeepPlaying(kKeepPlayingMoves);
  closePopup(e, "LosePopup(Clone)");
}
