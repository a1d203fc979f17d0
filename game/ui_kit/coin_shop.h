#pragma once
// Every "not enough coins" in the game leads to the same place: the coin shop, opened over
// whatever is on screen (a booster shop, the lives popup, the lose popup). The shop itself is a
// prefab of the map's layer; an engine without it (a screen tested alone) gets what is registered
// under the same path.
#include "tc/object.h"

namespace tc {
class Engine;
}

inline constexpr const char* kCoinShopPrefab = "Prefabs/Map/ShopPopupMap";
inline constexpr const char* kCoinShopName = "ShopPopupMap(Clone)";

// Opens the coin shop unless it is open already; false when the game has no shop to show.
bool openCoinShop(tc::Engine& engine);
