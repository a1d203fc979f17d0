#pragma once
// Putting the advertisement services into an engine: the three network wrappers and the
// manager, kept across scene loads, and the free booster offer in every level.
#include <memory>

#include "ad_network.h"
#include "house_ad_network.h"

namespace tc {
class Engine;
}
class NAdADSManager;

namespace ads {

struct AdSetup {
  std::unique_ptr<AdNetwork> mobile, video, extra;
  bool interstitialsByDefault = true;
  // Levels open with the free booster offer where the manners allow it (the game's own runs).
  bool offerAtLevelStart = false;
};

// The house network behind each wrapper, each with a generator of its own.
AdSetup houseSetup(tc::Engine& engine, const HouseAdOptions& options);

// Makes the wrappers and the manager unless the engine has a manager already (then returns it
// and leaves `setup` unused).
NAdADSManager* install(tc::Engine& engine, AdSetup setup);

}  // namespace ads
