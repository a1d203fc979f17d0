#pragma once
// Resource paths of the level's popups and the shared lookups their buttons need.
#include <string>

namespace tc {
class Engine;
}
class itemGrid;
class SceneTransition;

namespace level_popups {
inline constexpr const char* kTarget = "Prefabs/Play/UI/Target";
inline constexpr const char* kPlus5Moves = "Prefabs/Play/UI/Plus5MovesPopup";
inline constexpr const char* kCompleted = "Prefabs/Play/UI/CompletedPopup";
inline constexpr const char* kWin = "Prefabs/Play/UI/WinPopup";
inline constexpr const char* kLose = "Prefabs/Play/UI/LosePopup";
inline constexpr const char* kNoMatches = "Prefabs/Play/UI/NoMatchesdPopup";
inline constexpr const char* kAmazing = "Prefabs/Play/UI/AmazingPopup";
inline constexpr const char* kExcellent = "Prefabs/Play/UI/ExcellentPopup";
inline constexpr const char* kGreat = "Prefabs/Play/UI/GreatPopup";
inline constexpr const char* kShopPlay = "Prefabs/Play/UI/ShopPopupPlay";
inline constexpr const char* kSettings = "Prefabs/Play/UI/SettingsPopup";
inline constexpr const char* kLeave = "Prefabs/Play/UI/LeavePopup";

// The scene the level's exits lead to, and the fade they use.
inline constexpr const char* kMapScene = "Map";
inline constexpr float kMapFadeSeconds = 1.0f;

// The board, found by its object name "Board"; null when the scene has none.
itemGrid* findBoard(tc::Engine& engine);
// Fills a popup's way to the map scene.
void setToMap(SceneTransition& toMap);
// The level number being played (0 without a loaded level).
int currentLevel();
// A level passed, by a win or a paid skip, gives back the life taken when it started.
void giveBackLevelLife();
// The game's last level: the one the map found the end of the level files at, or the
// configuration's maxLevel before the map has looked.
int lastLevel();
// The start popup the map opens after `level` is passed: the next level, or this one again
// when there is no next.
int levelAfter(int level);
}  // namespace level_popups
