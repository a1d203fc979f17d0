#pragma once
// One level button on the map: its number, its look for locked, current and opened levels,
// and its stars. Its level is its place among the level buttons.
#include <functional>
#include <memory>

#include "board_types.h"
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class PopupOpener;

class R_UILevel : public tc::Component {
 public:
  int level = 0;
  MAP_LEVEL_STATUS status = MAP_LEVEL_STATUS::LOCKED;
  tc::Ref<tc::Image> background;
  tc::Ref<tc::Text> number;
  tc::Ref<tc::Image> star1, star2, star3;
  std::shared_ptr<tc::Sprite> openedBackgroundSprite, currentBackgroundSprite, lockedBackgroundSprite;
  std::shared_ptr<tc::Sprite> starGoldSprite, starGreySprite;
  tc::Ref<tc::Button> button;
  tc::Ref<PopupOpener> levelPopup;

  // Seconds each way of the current-level pointer's bounce, and its height in world units.
  static constexpr float kPointerBounceTime = 1;
  static constexpr float kPointerBounce = 0.2f;
  // Where the pointer stands from its button's centre, in map units (x to the freer side).
  static constexpr tc::Vec3 kPointerSide{108, 46, 0};
  // The shake of a locked level when tapped.
  static constexpr float kShakeSeconds = 0.36f;
  static constexpr float kShakeAmplitude = 12;
  static constexpr float kShakeSwings = 3;

  void start() override;
  // Works out the level, status, look and stars; the map runs it before it reads the statuses,
  // whichever starts first. Runs once.
  void Setup();
  void LevelClick();
  // A small sideways shake: the answer to a tap on a locked level.
  void Shake();
  void ShowHelp(int level);

  // A level with no level file yet is shown locked and can not be started, whatever the
  // player's progress.
  bool playable() const { return playable_; }

 private:
  void paintStars(int stars);
  void placePointer();
  tc::Task showHelpLater();
  bool setUp_ = false;
  bool playable_ = true;
  bool shaking_ = false;
  tc::Vec3 rest_{};
};

// The sideways shake that answers a tap on something locked (a level, a pre-level slot), back
// to `rest` at the end; `done` then.
void shakeLocked(tc::GameObject& go, tc::Vec3 rest, std::function<void()> done = {});
