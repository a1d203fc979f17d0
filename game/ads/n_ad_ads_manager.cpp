#include "n_ad_ads_manager.h"

#include "core_kit/n_random_weight.h"
#include "extra_ads_settings.h"
#include "n_mobile_ads.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/single_instance.h"
#include "video_ad_manager.h"

tc::Ref<NAdADSManager> NAdADSManager::Instance;

NAdADSManager* NAdADSManager::of(tc::Engine& engine) {
  NAdADSManager* m = Instance.get();
  return m && m->engine().id() == engine.id() ? m : nullptr;
}

void NAdADSManager::awake() {
  if (!tc::claimSingleInstance(this, Instance)) {
    inert_ = true;
    return;
  }
  countForAds = -1;
  Init();
}

void NAdADSManager::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NAdADSManager::onMessage(std::string_view message) {
  if (inert_) return;
  if (message == "NShowAds") NShowAds();
  // The lose popup's keep-playing button: the moves are paid with coins, the video pays nothing.
  else if (message == "ShowRewardedVideo")
    ShowRewardedVideo(nullptr);
}

bool NAdADSManager::InterstitialsOn() const {
  const tc::Settings& s = engine().settings();
  return s.hasKey(kInterstitialsKey) ? s.getInt(kInterstitialsKey) != 0 : interstitialsByDefault;
}

size_t NAdADSManager::AddRecord(std::string kind, std::string network, bool shown, std::string reason) {
  records.push_back({std::move(kind), std::move(network), shown, "", std::move(reason)});
  return records.size() - 1;
}

void NAdADSManager::Finish(size_t record, std::string result) {
  if (record < records.size()) records[record].result = std::move(result);
}

void NAdADSManager::Init() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->Init();
  if (VideoAdManager* v = VideoAdManager::instance.get()) v->Init();
}

bool NAdADSManager::ShowAds(bool isShow) {
  tc::logDebug("ShowAds");
  countForAds -= 1;
  const int64_t now = engine().clock().nowUnixMs();
  if (countForAds < 0) {
    if (now <= nextAdsTime && !isShow) return false;
  } else if (!isShow) {
    return false;
  }
  // Index 0 the video network's plain video, 1 the mobile interstitial, 2 the third network.
  switch (NRandomWeight::GetRandomWeightedIndex({0, 100, 0})) {
    case 0:
      if (VideoAdManager* v = VideoAdManager::instance.get()) v->ShowNormal();
      break;
    case 1:
      ShowInterstitial();
      break;
    default:
      if (ExtraAdsSettings* x = ExtraAdsSettings::instance.get()) x->Show();
      break;
  }
  if (!isShow) countForAds = -1;
  nextAdsTime = now + static_cast<int64_t>(delayTimeSec) * 1000;
  return true;
}

bool NAdADSManager::ShowRewardedVideo(std::function<void()> callback) {
  VideoAdManager* v = VideoAdManager::instance.get();
  return v && v->ShowRewarded(std::move(callback));
}

bool NAdADSManager::ShowRewardedVideoMobile(std::function<void()> callback) {
  mobileRewardCallback = std::move(callback);
  NMobileAds* m = NMobileAds::instance.get();
  return m && m->ShowRewardedVideo();
}

void NAdADSManager::SwitchAdsReward(std::function<void()> callback) {
  if (useVideoNetworkReward) {
    ShowRewardedVideo(std::move(callback));
    useVideoNetworkReward = false;
  } else {
    ShowRewardedVideoMobile(std::move(callback));
    useVideoNetworkReward = true;
  }
}

void NAdADSManager::ShowInterstitial() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->ShowInterstitial();
}

void NAdADSManager::RequestBanner() {
  isRequestBanner = true;
  if (NMobileAds* m = NMobileAds::instance.get()) m->RequestBanner();
}

void NAdADSManager::DestroyBanner() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->DestroyBanner();
}

void NAdADSManager::RequestNativeAd() {
  if (NMobileAds* m = NMobileAds::instance.get()) m->RequestNativeAd();
}
