#include "r_ui_shop_popup_map.h"

#include <algorithm>

#include "configuration.h"
#include "core_data.h"
#include "date_time.h"
#include "map_ui.h"
#include "n_ad_ads_manager.h"
#include "popup.h"
#include "r_ui_lose_popup.h"
#include "tc/change.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"

namespace {
int watchVideoCoin() { return Configuration::instance ? Configuration::instance->watchVideoCoin : 20; }

// The local calendar day, as a whole number of days since year 1.
int today(tc::Engine& e) { return static_cast<int>(progression::nowLocalTicks(e.clock()) / progression::kTicksPerDay); }

// A stored count outside 0..the day's limit (a hand-edited file) reads as the nearest end.
int watchedToday(tc::Engine& e) {
  auto& s = e.settings();
  if (s.getInt(R_UIShopPopupMap::kVideoDayKey, 0) != today(e)) return 0;
  return std::clamp(s.getInt(R_UIShopPopupMap::kVideoCountKey, 0), 0, R_UIShopPopupMap::kVideosPerDay);
}
}  // namespace

std::string R_UIShopPopupMap::OfferText() {
  Configuration* c = Configuration::instance.get();
  const std::string wins =
      c ? tc::trFormat("Win levels: +{0} to +{1} coins", tc::formatCount(c->bonus1Star), tc::formatCount(c->bonus3Star))
        : tc::tr("Win levels");
  return wins + "\n" + tc::tr("Claim the daily gift") + "\n" + tc::tr("Spin the lucky wheel");
}

int R_UIShopPopupMap::VideosLeft(tc::Engine& engine) { return std::max(0, kVideosPerDay - watchedToday(engine)); }

bool R_UIShopPopupMap::GiveVideoReward(tc::Engine& engine) {
  CoreData* data = CoreData::instance.get();
  if (!data || VideosLeft(engine) <= 0) return false;
  {
    // The day's count and the coins together: a crash never pays a video twice or for nothing.
    tc::Change change("video coins");
    auto& s = engine.settings();
    s.setInt(kVideoCountKey, watchedToday(engine) + 1);
    s.setInt(kVideoDayKey, today(engine));
    s.save();
    data->SavePlayerCoin(data->GetPlayerCoin() + watchVideoCoin());
  }
  map_ui::sfx(engine, "CoinAddAudio");
  // The labels of coins under the shop: the map's, and the lose popup's when it asked.
  if (auto* map = engine.find("MapScene")) map->sendMessage("UpdateCoinAmountLabel");
  for (R_UILosePopup* lose : engine.findObjectsOfType<R_UILosePopup>())
    if (lose->coinText) lose->coinText->text = tc::formatCount(data->GetPlayerCoin());
  tc::logDebug("Coin shop: a video gave " + std::to_string(watchVideoCoin()) + " coins");
  return true;
}

void R_UIShopPopupMap::start() {
  UpdateCoinAmountLabel();
  if (offerText) offerText->text = OfferText();
  if (videoLabel) videoLabel->text = tc::trFormat("Watch a video: +{0} coins", tc::formatCount(watchVideoCoin()));
  refreshVideo();
}

// Any change in the number left triggers one redraw, since refreshVideo then stores the new number
// in shownLeft_.
void R_UIShopPopupMap::update() {
  // The day can turn, and a video can end, while the shop is open.
  if (VideosLeft(engine()) != shownLeft_) {
    UpdateCoinAmountLabel();
    refreshVideo();
  }
}

void R_UIShopPopupMap::refreshVideo() {
  const int left = VideosLeft(engine());
  if (left != shownLeft_) unavailable_ = false;
  shownLeft_ = left;
  if (videoButton) videoButton->interactable = left > 0;
  if (!videoStatus) return;
  if (left <= 0)
    videoStatus->text = tc::tr("No more videos today. Come back tomorrow!");
  else if (unavailable_)
    videoStatus->text = tc::tr("No video to show just now. Try again in a moment.");
  else
    videoStatus->text = tc::trn("{0} video left today", "{0} videos left today",
                                static_cast<uint64_t>(std::max(left, 0)), tc::formatCount(left));
}

void R_UIShopPopupMap::UpdateCoinAmountLabel() {
  if (coinAmount && CoreData::instance) coinAmount->text = tc::formatCount(CoreData::instance->GetPlayerCoin());
}

void R_UIShopPopupMap::VideoButtonClick() {
  tc::Engine& e = engine();
  ButtonClickAudio();
  if (VideosLeft(e) <= 0) return refreshVideo();
  NAdADSManager* ads = NAdADSManager::of(e);
  // The reward is given even if the shop was closed meanwhile: the player watched the video.
  tc::Engine* engine = &e;
  // The callback holds the engine and not this popup, which may be destroyed before the video
  // ends. A missing ads manager counts as no video to show.
  const bool shown = ads && ads->ShowRewardedVideo([engine] { GiveVideoReward(*engine); });
  unavailable_ = !shown;
  refreshVideo();
}

void R_UIShopPopupMap::CloseButtonClick() {
  ButtonClickAudio();
  if (auto* p = gameObject()->getComponent<Popup>())
    p->Close();
  else
    engine().destroy(gameObject());
}

void R_UIShopPopupMap::ButtonClickAudio() { map_ui::sfx(engine(), "ButtonClickAudio"); }
