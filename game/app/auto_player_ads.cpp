// The bot and the ads: it closes a house ad once it can, collects a watched video, and closes
// the free booster offer (or watches its video when asked), pausing a moment first as a player
// would. Ads run on real time, so the pause does too.
#include "auto_player.h"
#include "house_ad_view.h"
#include "n_freeboost.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace tc {

namespace {
constexpr float kReadSeconds = 0.8f;

GameObject* activeButton(GameObject* root, std::string_view path) {
  GameObject* g = root ? root->transform().find(path) : nullptr;
  return g && g->activeInHierarchy() && g->getComponent<Button>() ? g : nullptr;
}
}  // namespace

bool AutoPlayer::handleAds() {
  Engine& e = engine();
  GameObject* ad = e.find(ads::HouseAdView::kObjectName);
  NFreeboost* offer = NFreeboost::Instance.get();
  if (offer != offerSeen_.get()) {
    offerSeen_ = offer;
    offerWatched_ = false;
  }
  GameObject* target = nullptr;
  bool busy = false;
  if (ad) {
    busy = true;
    target = activeButton(ad, "AdCloseButton");
  } else if (offer && offer->isShowFreeBoost) {
    busy = true;
    GameObject* popup = offer->PopupOpen() ? offer->freeBoostPopup.get() : nullptr;
    if (popup && offer->wonBoost > 0) {
      target = activeButton(popup, "BoostPanel/PlayButton");
    } else if (popup && watchAds && !offerWatched_) {
      target = activeButton(popup, "Offer/WatchButton");
      if (target) offerWatched_ = true;
    } else if (popup) {
      target = activeButton(popup, "CloseButton");
    }
  }
  if (!busy) {
    adWait_ = kReadSeconds;
    return false;
  }
  adWait_ -= e.time().unscaledDeltaTime;
  if (!target || adWait_ > 0) {
    if (target && target->name == "WatchButton" && adWait_ > 0) offerWatched_ = false;
    return true;
  }
  pressedAt_ = e.worldToScreen(target->transform().position());
  e.input().queuePress(pressedAt_);
  releasePending_ = true;
  adWait_ = kReadSeconds;
  return true;
}

}  // namespace tc
