#pragma once
// The house network's ad on screen: one full-screen card on a canvas of its own above every
// other, counted down on real time (the game's clock may stand still behind it).
#include <functional>

#include "ad_network.h"
#include "house_ad_network.h"
#include "tc/object.h"
#include "tc/ui.h"

namespace ads {

class HouseAdView : public tc::Component {
 public:
  using Closed = std::function<void(AdResult)>;
  static constexpr int kSortingOrder = 1000;
  static constexpr const char* kObjectName = "HouseAd";

  // Builds the card for `format` and puts it on screen.
  static HouseAdView* open(tc::Engine& engine, AdFormat format, int card, const HouseAdOptions& options, Closed closed);

  // Takes the card away and reports how it ended (once).
  void finish(AdResult result);
  // The network is gone: nobody to tell any more.
  void detach() { closed_ = nullptr; }

  AdFormat format() const { return format_; }
  bool rewarded() const { return format_ != AdFormat::Interstitial; }
  float secondsShown() const { return shown_; }

  void update() override;

  HouseAdView() { ++alive_; }
  ~HouseAdView() override { --alive_; }
  HouseAdView(const HouseAdView&) = delete;
  HouseAdView& operator=(const HouseAdView&) = delete;
  // Cards made and not yet freed, in any engine: none means no card can be on screen, which a
  // check made every frame can know without a search by name.
  static int alive() { return alive_; }

 private:
  static inline int alive_ = 0;

  void build(int card);
  void refresh();

  AdFormat format_ = AdFormat::Interstitial;
  HouseAdOptions options_;
  Closed closed_;
  float shown_ = 0;
  bool done_ = false;
  tc::Ref<tc::GameObject> closeButton_, skipButton_;
  tc::Ref<tc::Text> countdown_;
  tc::Ref<tc::Image> progress_;
};

}  // namespace ads
