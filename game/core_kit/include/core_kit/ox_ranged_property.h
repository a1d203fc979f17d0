#pragma once
// A number that is either fixed or drawn from a range on each read.
class OxRangedProperty {
 public:
  float _value = 0;
  float range = 0;
  float percentRange = 0;
  float min = 0;
  float max = 0;
  bool capAtZero = true;
  bool hasRange = false;

  void SetValueBase(float baseValue, float range, float percentRange, bool capAtZero);
  void SetValueMinMax(float min, float max);
  void SetValueMinMax(float value) { SetValueMinMax(value, value); }
  void CopyDataFrom(const OxRangedProperty& model);
  float Min() const { return min; }
  void Min(float v);
  float Max() const { return max; }
  void Max(float v);
  void GetMinMax();
  // A uniform global draw between min and max when ranged, else the fixed value.
  float Value() const;
};
