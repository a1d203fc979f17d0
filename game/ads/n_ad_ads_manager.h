#pragma once
// Decides when an interstitial may be shown and routes every ad request to the network
// wrappers: the mobile network (interstitials, rewarded videos, banners, native ads), the video
// network (rewarded and plain videos, the game's clock held still meanwhile) and a third one.
//
// Screens reach it by its object's name: engine.find("NAdADSManager")->sendMessage("NShowAds").
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ad_network.h"
#include "tc/object.h"

namespace tc {
class Engine;
}

class NAdADSManager : public tc::Component {
 public:
  static tc::Ref<NAdADSManager> Instance;
  // The live manager of this engine, or null.
  static NAdADSManager* of(tc::Engine& engine);
  static constexpr const char* kObjectName = "NAdADSManager";

  int countForAds = -1;
  // Wall-clock milliseconds (UTC) of the earliest unforced interstitial; the minimum date.
  int64_t nextAdsTime = std::numeric_limits<int64_t>::min();
  int delayTimeSec = 5;
  bool isRequestBanner = false;
  bool isLock = false;
  std::string interstitialId, bannerId, rewardedId, nativeId, videoGameId;
  std::function<void()> mobileRewardCallback;
  bool useVideoNetworkReward = false;

  // The settings key of the house interstitials switch (int 1 or 0); rewarded offers stay,
  // the player asks for those. Absent: interstitialsByDefault.
  static constexpr const char* kInterstitialsKey = "interstitials_on";
  bool interstitialsByDefault = true;
  bool InterstitialsOn() const;
  // A level opens with the free booster offer.
  bool offerAtLevelStart = true;

  // One request that reached a network, and how it ended.
  struct Record {
    std::string kind;     // "interstitial", "rewarded", "video", "banner", "native"
    std::string network;  // "mobile", "video", "extra"
    bool shown = false;
    std::string result;  // "finished", "skipped", "failed", "closed"; empty while up or never shown
    std::string reason;  // why it was not shown
  };
  std::vector<Record> records;
  // Index of a new record (its result filled in when the ad closes).
  size_t AddRecord(std::string kind, std::string network, bool shown, std::string reason = "");
  void Finish(size_t record, std::string result);

  void awake() override;
  void onDestroy() override;
  void onMessage(std::string_view message) override;

  bool ShowAds(bool isShow);
  void NShowAds() { ShowAds(false); }
  void ResetCountAds() { countForAds = -1; }
  void Init();
  // True when a video went on screen.
  bool ShowRewardedVideo(std::function<void()> callback);
  bool ShowRewardedVideoMobile(std::function<void()> callback);
  void SwitchAdsReward(std::function<void()> callback);
  void ShowInterstitial();
  void RequestBanner();
  void DestroyBanner();
  void RequestNativeAd();

 private:
  bool inert_ = false;
};
