#pragma once
// The lives bar of the map (the object "LifeBar"): shows the lives and runs the recovery
// countdown, catching up from the wall clock for the time the map was not shown.
#include <cstdint>
#include <memory>
#include <string>

#include "life_state.h"
#include "tc/object.h"
#include "tc/ui.h"

namespace tc {
class Engine;
}

class Life : public tc::Component, public LifeCountdown {
 public:
  float oneLifeRecoveryTime = 0;  // seconds
  bool runTimer = false;
  tc::Ref<tc::Text> lifeText;   // the count, on the heart
  tc::Ref<tc::Text> timerText;  // the countdown, or "Full"
  // The heart behind the count: drawn empty at zero lives.
  tc::Ref<tc::Image> heart;
  std::shared_ptr<tc::Sprite> fullHeartSprite, emptyHeartSprite;

  static constexpr const char* kFullText = "Full";

  void start() override;
  void update() override;
  void onDestroy() override;

  void RestartCountdown() override { runTimer = false; }

  void AddLife(int count);
  // Spends lives (never below 0) and stamps the time, so the countdown is caught up later.
  void ReduceLife(int count);
  // Catches up from the wall clock since exitDateTime; true while lives are still missing.
  bool CheckRecoveryTime();
  // Advances the countdown by `duration` seconds, adding every life that came due.
  void CalculateTimer(float duration);

  // The wall-clock catch-up and the countdown's advance on any holder of the lives (R: seconds
  // for one life). CatchUp is true while lives are still missing.
  static bool CatchUp(LifeState& lives, int64_t nowLocalTicks, double R);
  static void Advance(LifeState& lives, double seconds, double R);
  // The start of a run: the stored lives read and caught up from the wall clock.
  static void CatchUpAtStart(tc::Engine& engine);

  // The countdown as the bar shows it: "mm:ss", or "hh:mm:ss" when a life takes an hour or more.
  std::string TimerText() const;
  static std::string FormatTimer(const LifeState& lives);
  // A wall clock this far ahead of the frames is caught up in one step.
  static constexpr float kWallJumpSeconds = 1;

  // A plain look for the bar: a panel with the two texts, under a canvas.
  static void Build(tc::GameObject& root);

 private:
  LifeState* lives();
  std::string nowText();
  void showFull();
  void showHeart(int life);
  tc::Ref<tc::Component> livesOwner_;
  LifeState* lives_ = nullptr;
  bool warnedNoLives_ = false;
  bool counting_ = false;  // an update has run: the countdown in memory is current
  int64_t lastWallMs_ = 0;
};
