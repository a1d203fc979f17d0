#pragma once
// The map's daily reward popup and lucky spin: the two map buttons ("DailyButton" and
// "WheelButton", each with a badge when something is waiting), the daily reward controller
// "DailyLogin" with its popup, and the wheel's popup prefab.
#include "tc/object.h"

namespace tc {
class Engine;
}

// Registers "Prefabs/Map/LuckySpin" and the daily reward's flying coin "Prefabs/Map/DailyCoin".
void registerDailyPrefabs(tc::Engine& engine);
// Adds the buttons and the daily reward popup to the map's canvas (after its top bar, so the
// coins can fly to its coin counter).
void buildDailyRewards(tc::Engine& engine, tc::GameObject& canvas);
// The back key: puts away the wheel (once it has stopped) or the daily reward popup; true when
// one of them took the key.
bool closeDailyRewards(tc::Engine& engine);

// Shows the map buttons' badges while a daily reward or the free spin is waiting.
class NRewardButtons : public tc::Component {
 public:
  tc::Ref<tc::GameObject> dailyBadge;
  tc::Ref<tc::GameObject> wheelBadge;
  void update() override;
};
