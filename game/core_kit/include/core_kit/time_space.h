#pragma once
// One of the four clocks timers run on: its own speed factor and its own pause switch.
#include <cstdint>

enum class TimeSpaceType : int32_t { Game = 0, UI = 1, System = 2, Net = 3 };

class TimeSpace {
 public:
  float currentScale = 1;
  float targetScale = 1;
  float scaleChangeFactor = 2;  // rate of approach toward targetScale, per second
  // Stops this space's timers and blinkers; DeltaTime keeps running.
  bool IsPaused = false;
  float DeltaTime = 0;

  // frameTime: the engine's scaled frame time.
  void Update(float frameTime);
  void SetTimeScaleTarget(float targetScale, float scaleChangeFactor);
  void Pause() { IsPaused = true; }
  void Resume() { IsPaused = false; }
};
