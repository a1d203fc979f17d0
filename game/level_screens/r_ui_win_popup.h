#pragma once
// The win popup: level, score and star coins, then the star show, then the next-level and
// replay buttons.
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

class SceneTransition;

class R_UIWinPopup : public tc::Component {
 public:
  tc::Ref<tc::Text> levelText, scoreText, bonusText;
  tc::Ref<tc::Image> doll;
  tc::Ref<tc::Image> star1, star2, star3;
  tc::Ref<tc::Text> buttonText;  // its parent is the next-level button
  tc::Ref<tc::GameObject> g_refresh;
  tc::Ref<SceneTransition> toMap;

  // Pauses of the star show, in seconds.
  static constexpr float kBeforeStars = 1.0f;
  static constexpr float kBetweenStars = 0.5f;
  static constexpr float kAfterStars = 1.0f;
  static constexpr float kBeforeButtons = 1.0f;

  void start() override;
  tc::Task ShowStars();
  void MapAutoPopup();
  void MapRefreshPopup();
  // The two buttons: record which start popup the map opens, then go to the map.
  void NextButtonClick();
  void ReplayButtonClick();

 private:
  void showStar(int n);
  void goToMap();
};
