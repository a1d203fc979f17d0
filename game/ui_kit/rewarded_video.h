#pragma once
// A rewarded video for the screens that sit below the ads (a level's popups): the ad manager
// offers this, and a screen that wants a video finds it through the engine.
#include <functional>

namespace tc {
class Engine;
}

class RewardedVideoSource {
 public:
  virtual ~RewardedVideoSource() = default;
  // True when a video went on screen; `onFinished` runs only if it is watched to its end.
  virtual bool ShowRewardedVideoFor(std::function<void()> onFinished) = 0;
};

// The game's source of rewarded videos, or null when it carries no ads.
RewardedVideoSource* rewardedVideos(tc::Engine& engine);
