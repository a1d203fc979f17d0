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
#include "rewarded_video.h"
#include "stage_loader.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "ui_effects.h"

namespace {
constexpr int kKeepPlayingMoves = 5;
// On the board's object once the level was kept going for a video: it goes with the level.
class VideoMovesGiven : public tc::Component {};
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
  if (skipButton) skipButton->setActive(SkipOffered(level_popups::currentLevel()));
  if (keepCost && cfg) keepCost->text = std::to_string(cfg->keepPlayingCost);
  if (videoButton) videoButton->setActive(!VideoMovesUsed(engine()) && rewardedVideos(engine()));
  if (videoStatus) videoStatus->text = "Keep playing with 5 more moves?";
  if (auto* ads = engine().find("NAdADSManager")) ads->sendMessage("NShowAds");
}

bool R_UILosePopup::SkipOffered(int level) {
  return !CoreData::instance || level >= CoreData::instance->GetOpendedLevel();
}

bool R_UILosePopup::VideoMovesUsed(tc::Engine& e) {
  tc::GameObject* board = e.find("Board");
  return board && board->getComponent<VideoMovesGiven>();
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
  if (!SkipOffered(level)) return;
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
  if (!pay(cfg ? cfg->keepPlayingCost : 0)) {
    openCoinShop(e);
    return;
  }
  // Paid with coins: the moves come at once, no video on top.
  playSound(e, "CoinPayAudio");
  refreshCoins();
  keepPlaying();
}

void R_UILosePopup::VideoMovesButtonClick() {
  tc::Engine& e = engine();
  playSound(e, "ButtonClickAudio");
  if (VideoMovesUsed(e)) return;
  RewardedVideoSource* videos = rewardedVideos(e);
  tc::Ref<R_UILosePopup> self = this;
  // Only a video watched to its end keeps the level going; a skipped one leaves the popup as it was.
  const bool shown = videos && videos->ShowRewardedVideoFor([self] {
    if (!self) return;
    if (tc::GameObject* board = self->engine().find("Board")) board->addComponent<VideoMovesGiven>();
    self->keepPlaying();
  });
  if (!shown && videoStatus) videoStatus->text = "No video right now. Try again in a moment.";
}

void R_UILosePopup::keepPlaying() {
  tc::Engine& e = engine();
  // The top bar hears of the five moves from the board.
  if (itemGrid* board = level_popups::findBoard(e)) board->KeepPlaying(kKeepPlayingMoves);
  closePopup(e, "LosePopup(Clone)");
}
