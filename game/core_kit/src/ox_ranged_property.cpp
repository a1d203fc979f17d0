/*
 * Holds a number that is either fixed or drawn at random between two bounds on each read. The
 * bounds come from a base value with a relative and an absolute spread, or are set directly.
 */
#include "core_kit/ox_ranged_property.h"

#include <utility>

#include "tc/engine.h"

void OxRangedProperty::SetValueBase(float baseValue, float r, float pr, bool cap) {
  _value = baseValue;
  range = r;
  percentRange = pr;
  capAtZero = cap;
  if (range == 0 && percentRange == 0) {
    hasRange = false;
  } else {
    hasRange = true;
    GetMinMax();
  }
}

void OxRangedProperty::GetMinMax() {
  // Base 10 with percentRange 0.2 and range 1 gives 7 to 13.
  min = _value - _value * percentRange - range;
  max = _value + _value * percentRange + range;
  // The cap stops the span at zero: base 2 with range 5 gives 0 to 7, not -3 to 7.
  if (capAtZero && ((min < 0 && 0 < _value) || (_value < 0 && 0 < min))) min = 0;
  // A negative base can yield the bounds reversed: -10 with percentRange 0.2 gives -8 and -12.
  if (min > max) std::swap(min, max);
}

void OxRangedProperty::SetValueMinMax(float lo, float hi) {
  min = lo;
  max = hi;
  if (lo == hi) {
    _value = lo;
    range = percentRange = 0;
    capAtZero = false;
  }
  hasRange = lo != hi;
}

void OxRangedProperty::CopyDataFrom(const OxRangedProperty& model) { SetValueMinMax(model.Min(), model.Max()); }

void OxRangedProperty::Min(float v) {
  min = v > max ? max : v;
  if (min != max) hasRange = true;
}

void OxRangedProperty::Max(float v) {
  max = v < min ? min : v;
  if (min != max) hasRange = true;
}

float OxRangedProperty::Value() const {
  if (!hasRange) return _value;
  return tc::Engine::current().random().range(min, max);
}
