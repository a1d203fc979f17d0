#pragma once
// The video network's wrapper. While one of its videos is on screen the engine's time scale is
// held at 0, so timers, fades and the server polling wait for the player.
#include <functional>
#include <memory>
#include <string>

#include "ad_network.h"
#include "tc/object.h"

namespace tc {
class Engine;
}

class VideoAdManager : public tc::Component {
 public:
  static tc::Ref<VideoAdManager> instance;
  static constexpr const char* kObjectName = "VideoAdManager";
  std::unique_ptr<ads::AdNetwork> network;
  std::string idAds;
  std::function<void()> callBack;

  void awake() override;
  void onDestroy() override;
  void update() override;

  void Init();
  bool IsReady(ads::AdFormat format) const;
  // True when the video went on screen.
  bool ShowRewarded(std::function<void()> callback);
  bool ShowNormal();
  void HandleShowResult(ads::AdResult result);
  void HandleNormalResult(ads::AdResult result);
  // The game's clock is held still for a video.
  bool Waiting() const { return waiting_; }

 private:
  void startWaiting();
  bool showVideo(ads::AdFormat format, const char* kind, void (VideoAdManager::*handler)(ads::AdResult));
  bool waiting_ = false;
  float savedScale_ = 1;
  int64_t checkFromFrame_ = 0;
  bool initialised_ = false;
  size_t record_ = 0;
};
