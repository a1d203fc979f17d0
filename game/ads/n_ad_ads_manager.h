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

#include "ad_manners.h"
#include "ad_network.h"
#include "rewarded_video.h"
#include "tc/object.h"

namespace tc {
class Engine;
}

class NAdADSManager : public tc::Component, public RewardedVideoSource {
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
  // Every level opens with the free booster offer (a script asks for it).
  bool offerAtLevelStart = false;
  // A level the manners pick opens with the offer (the game's own runs). The settings key
  // "offers_on" (int 1 or 0), when present, decides instead.
  static constexpr const char* kOffersKey = "offers_on";
  bool offerWithManners = false;
  bool OffersOn() const;

  // When an interstitial or an offer may come at all; read from the tunables file at the start.
  AdManners manners;
  static constexpr const char* kMannersResource = "tunables";
  // Settings keys of the player's history the manners read: sessions begun (int), and per level
  // a loss seen ("offerLost_" + level, int 1) and the local day of its last offer ("offerDay_").
  static constexpr const char* kSessionsKey = "ads_sessions";
  static std::string LostKey(int level) { return "offerLost_" + std::to_string(level); }
  static std::string OfferDayKey(int level) { return "offerDay_" + std::to_string(level); }
  // This run's session, counted from 1 over the player's whole history.
  int Session() const { return session_; }
  // Seconds of play since the last interstitial or the start of the session.
  float PlaySinceInterstitial() const { return playSeconds_; }
  // Why an interstitial asked for now (not forced) would be held back; empty when it may come.
  std::string InterstitialHeldBack() const;
  // Why level `level` would open without the offer; empty when it opens with it.
  std::string OfferHeldBack(int level) const;
  void OfferShown(int level);
  void LevelLost(int level);
  // What the player met this run, for a record of how the manners played out.
  struct Tally {
    int interstitials = 0, interstitialsHeld = 0, offers = 0, offersHeld = 0, sessions = 0;
  };
  Tally tally;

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
  void update() override;
  void onDestroy() override;
  void onMessage(std::string_view message) override;

  bool ShowAds(bool isShow);
  void NShowAds() { ShowAds(false); }
  void ResetCountAds() { countForAds = -1; }
  void Init();
  // True when a video went on screen.
  bool ShowRewardedVideo(std::function<void()> callback);
  bool ShowRewardedVideoFor(std::function<void()> onFinished) override {
    return !inert_ && ShowRewardedVideo(std::move(onFinished));
  }
  bool ShowRewardedVideoMobile(std::function<void()> callback);
  void SwitchAdsReward(std::function<void()> callback);
  void ShowInterstitial();
  void RequestBanner();
  void DestroyBanner();
  void RequestNativeAd();

 private:
  bool inert_ = false;
  void beginSession();
  int session_ = 0;
  float playSeconds_ = 0;
  int64_t lastWallMs_ = 0;
};
