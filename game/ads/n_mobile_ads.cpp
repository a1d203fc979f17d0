/*
 * Puts one mobile network behind calls for interstitials, rewarded videos, banners and native ads.
 * Interstitials and rewarded videos are loaded ahead, shown only when ready, noted as a record in
 * the ads manager, and loaded again once the ad closes. The network pointer may be null, and each
 * method checks it before use.
 */
#include "n_mobile_ads.h"

#include "n_ad_ads_manager.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/single_instance.h"

using ads::AdFormat;
using ads::AdResult;

tc::Ref<NMobileAds> NMobileAds::instance;

void NMobileAds::awake() { tc::claimSingleInstance(this, instance); }

void NMobileAds::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void NMobileAds::update() {
  // Unscaled time keeps the network running while VideoAdManager holds the time scale at 0.
  if (network) network->tick(engine().time().unscaledDeltaTime);
}

void NMobileAds::Init() {
  if (!network) return;
  network->onLoadFailed = [](AdFormat f, const std::string& why) {
    tc::logDebug(std::string("Mobile ads: no ") + ads::formatName(f) + " loaded (" + why + ")");
  };
  network->load(AdFormat::Interstitial);
  network->load(AdFormat::Rewarded);
}

void NMobileAds::ShowInterstitial() {
  NAdADSManager* m = NAdADSManager::of(engine());
  // The switch is tested before readiness, so a switched-off interstitial leaves a record but asks
  // for no load.
  if (m && !m->InterstitialsOn()) {
    m->AddRecord("interstitial", "mobile", false, "interstitials off");
    return;
  }
  if (!network || !network->ready(AdFormat::Interstitial)) {
    // This call still shows nothing; the load is for a later one.
    if (network) network->load(AdFormat::Interstitial);
    tc::logDebug("Interstitial is not ready yet");
    if (m) m->AddRecord("interstitial", "mobile", false, "not ready");
    return;
  }
  const size_t record = m ? m->AddRecord("interstitial", "mobile", true) : 0;
  tc::Ref<NMobileAds> self = this;
  // The result is ignored: however the interstitial ended, its record reads "closed".
  network->show(AdFormat::Interstitial, [self, record](AdResult) {
    if (NAdADSManager* mgr = self ? NAdADSManager::of(self->engine()) : nullptr) mgr->Finish(record, "closed");
    // The next one loads while the player plays.
    if (self && self->network) self->network->load(AdFormat::Interstitial);
  });
}

// The return value tells whether the video started, not whether it was watched. The reward comes
// later, from the manager's mobileRewardCallback, and only for Finished; a skipped or failed video
// just completes its record and loads the next one.
bool NMobileAds::ShowRewardedVideo() {
  NAdADSManager* m = NAdADSManager::of(engine());
  if (!network || !network->ready(AdFormat::Rewarded)) {
    tc::logDebug("Reward based video ad is not ready yet");
    if (network) network->load(AdFormat::Rewarded);
    if (m) m->AddRecord("rewarded", "mobile", false, "not ready");
    return false;
  }
  const size_t record = m ? m->AddRecord("rewarded", "mobile", true) : 0;
  tc::Ref<NMobileAds> self = this;
  return network->show(AdFormat::Rewarded, [self, record](AdResult r) {
    NAdADSManager* mgr = self ? NAdADSManager::of(self->engine()) : nullptr;
    if (mgr) mgr->Finish(record, ads::resultName(r));
    if (r == AdResult::Finished) {
      // The callback stays stored: the next request replaces it.
      if (mgr && mgr->mobileRewardCallback) mgr->mobileRewardCallback();
      tc::logDebug("HandleRewardBasedVideoRewarded event received for 1 reward");
    }
    if (self && self->network) self->network->load(AdFormat::Rewarded);
  });
}

void NMobileAds::RequestBanner() {
  if (disableBanner || !network) return;
  network->load(AdFormat::Banner);
  // Set when the banner is requested, without waiting for the load to succeed.
  bannerUp = true;
}

void NMobileAds::DestroyBanner() { bannerUp = false; }

void NMobileAds::RequestNativeAd() {
  if (network) network->load(AdFormat::Native);
}
