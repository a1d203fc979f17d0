#pragma once
// A player that taps by itself, through the real pointer, whenever the board waits: for demos,
// screenshots of whole levels and soak runs (`tumblecrate --level 1 --bot best`).
#include "tc/object.h"
#include "tc/types.h"

namespace tc {

class AutoPlayer : public Component {
 public:
  enum class Style { Best, Worst };  // the biggest group, or the smallest (to see a level lost)
  Style style = Style::Best;
  float thinkSeconds = 0.6f;  // pause between a settled board and the next tap
  bool watchAds = false;      // watch the free booster video instead of closing the offer

  void update() override;

 private:
  float wait_ = 0;
  bool releasePending_ = false;
  Vec2 pressedAt_{};
  // Ads and the free booster offer, handled as a player would (auto_player_ads.cpp).
  bool handleAds();
  float adWait_ = 0;
  Ref<Component> offerSeen_;
  bool offerWatched_ = false;
};

// Puts an auto player on a kept object, so it plays every level the scenes open.
void startAutoPlayer(Engine& engine, AutoPlayer::Style style, bool watchAds = false);

}  // namespace tc
