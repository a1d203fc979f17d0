#pragma once
// What the game's own ads may promote, and the way to it: the ads sit below the map's screens,
// so the map offers this and the ads find it through the engine.
namespace tc {
class Engine;
}

enum class Promotion { LuckySpin, DailyGift, Level };

class PromotionSource {
 public:
  virtual ~PromotionSource() = default;
  // The player can go there now: a free spin or a daily gift is due; a level is always open.
  virtual bool CanOpen(Promotion what) const = 0;
  // The level a card invites to: the furthest one the player has opened.
  virtual int LevelToPlay() const = 0;
  // Takes the player there (from a level: to the map, where it opens).
  virtual void Open(Promotion what) = 0;
};

// The game's promotions, or null where there is no map to go to.
PromotionSource* promotions(tc::Engine& engine);
