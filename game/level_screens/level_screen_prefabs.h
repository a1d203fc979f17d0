#pragma once
// The level's popup resources (target, notices, win, lose, coin shop, settings, no moves and
// the encouraging popups), registered under their paths in level_popups.h.
namespace tc {
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace tc

void registerLevelScreenPrefabs(tc::Engine& engine);

// One target slot under `parent`: "TargetN" holding the icon, the amount and the tick.
struct TargetSlotParts {
  tc::GameObject* slot = nullptr;
  tc::Image* icon = nullptr;
  tc::Text* amount = nullptr;
  tc::Image* tick = nullptr;
};
TargetSlotParts buildTargetSlot(tc::GameObject& parent, int n, float x, float y, float iconSize);
