/*
 * Eases a time scale towards its target and multiplies the frame time by it.
 */
#include "core_kit/time_space.h"

#include <cmath>

void TimeSpace::Update(float frameTime) {
  if (currentScale != targetScale) {
    if (std::fabs(targetScale - currentScale) < 0.01f) {
      currentScale = targetScale;
    } else {
      // From 1 to 0 with factor 5, a frame of 0.02 seconds moves 10 percent of the way, to 0.9.
      currentScale += (targetScale - currentScale) * scaleChangeFactor * frameTime;
    }
  }
  DeltaTime = currentScale * frameTime;
}

void TimeSpace::SetTimeScaleTarget(float target, float factor) {
  targetScale = target;
  scaleChangeFactor = factor;
}
