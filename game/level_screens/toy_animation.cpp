#include "toy_animation.h"

#include <cmath>

namespace {
// An angle as the engine reports it, in 0..360.
float normalized(float deg) {
  float a = std::fmod(deg, 360.0f);
  return a < 0 ? a + 360 : a;
}
int wholeDegrees(float deg) { return static_cast<int>(normalized(deg) + 0.5f) % 360; }
}  // namespace

void toyAnimation::start() {
  if (!tr) tr = &transform();
  target = range;
}

void toyAnimation::update() {
  if (!tr) return;
  const float z = tr->localEulerZ();
  if (target == range && wholeDegrees(z) == wholeDegrees(range))
    target = -range;
  else if (target == -range && wholeDegrees(z) == wholeDegrees(-range))
    target = range;
  // Toward the target by at most Speed degrees, the short way round.
  float diff = std::remainder(target - z, 360.0f);
  float step = std::fabs(diff) <= Speed ? diff : (diff > 0 ? Speed : -Speed);
  tr->setLocalEulerZ(normalized(z + step));
}
