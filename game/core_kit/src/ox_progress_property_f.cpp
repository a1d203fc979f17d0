/*
 * Holds a value that writes keep between 0 and a maximum, and calls delegates when a write changes
 * it or reaches either end. Changing the maximum adjusts the value without calling them.
 */
#include "core_kit/ox_progress_property_f.h"

// A current value of -1 means start full.
OxProgressPropertyF::OxProgressPropertyF(float max, float current, bool scale)
    : maxValue(max), currentValue(current == -1 ? max : current), scaleWithMax(scale) {}

void OxProgressPropertyF::Value(float v) {
  const float old = currentValue;
  if (v < 0) v = 0;
  if (v > maxValue) v = maxValue;
  wasAtMin = old == 0;
  wasAtMax = old == maxValue;
  currentValue = v;
  oldValue = old;
  // The state is stored first, so callbacks read the new value; resting at an end is not reported
  // again.
  if (v == 0 && old != 0 && onReachMin) onReachMin();
  if (v == maxValue && old != maxValue && onReachMax) onReachMax();
  if (v != old && onModify) onModify(currentValue);
}

void OxProgressPropertyF::MaxValue(float m) {
  if (scaleWithMax) {
    // From a maximum of 0 there is no proportion to keep.
    if (maxValue != 0) {
      // 50 of 100 becomes 100 when the maximum goes to 200.
      currentValue = currentValue / maxValue * m;
    } else if (currentValue > m) {
      currentValue = m;
    }
  } else if (currentValue > m) {
    currentValue = m;
  }
  maxValue = m;
}

void OxProgressPropertyF::ClearDelegates() {
  onReachMin = {};
  onReachMax = {};
  onModify = {};
}
