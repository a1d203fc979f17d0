#pragma once
// The mobile network's wrapper: interstitials, the rewarded video, the banner and native ads.
#include <memory>

#include "ad_network.h"
#include "tc/object.h"

class NMobileAds : public tc::Component {
 public:
  static tc::Ref<NMobileAds> instance;
  std::unique_ptr<ads::AdNetwork> network;
  bool disableBanner = false;
  bool bannerUp = false;

  void awake() override;
  void onDestroy() override;
  void update() override;

  // Attaches the handlers and loads the first interstitial and rewarded video.
  void Init();
  void ShowInterstitial();
  bool ShowRewardedVideo();
  void RequestBanner();
  void DestroyBanner();
  void RequestNativeAd();
};
