#pragma once
// A third network: holds an interstitial as soon as the network offers one and shows it when asked.
#include <memory>
#include <string>

#include "ad_network.h"
#include "tc/object.h"

class ExtraAdsSettings : public tc::Component {
 public:
  static tc::Ref<ExtraAdsSettings> instance;
  std::string appId;
  std::unique_ptr<ads::AdNetwork> network;
  bool available = false;  // an interstitial is held

  void awake() override;
  void start() override;
  void onDestroy() override;
  void update() override;

  // Starts the held interstitial, if any; true when one went on screen.
  bool Show();
  void OnRequestError(const std::string& description);
  void OnClosed(ads::AdResult result);
};
