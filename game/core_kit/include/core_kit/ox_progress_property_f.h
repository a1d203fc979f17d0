#pragma once
// A value between 0 and a maximum that reports reaching either end and every change.
#include "core_kit/ox_delegate.h"

class OxProgressPropertyF {
 public:
  float maxValue = 1;
  float currentValue = 0;
  float oldValue = 0;
  bool wasAtMin = true;
  bool wasAtMax = true;
  bool scaleWithMax = true;
  Ox::VoidDelegate onReachMin;
  Ox::VoidDelegate onReachMax;
  Ox::FloatDelegate onModify;

  // A currentValue of -1 starts at the maximum.
  explicit OxProgressPropertyF(float maxValue = 1, float currentValue = -1, bool scaleWithMax = true);

  float MaxValue() const { return maxValue; }
  void MaxValue(float m);
  float Value() const { return currentValue; }
  void Value(float v);
  float Percent() const { return maxValue != 0 ? currentValue / maxValue : 0; }
  // Written directly: no limits, no callbacks.
  void Percent(float p) { currentValue = maxValue * p; }
  void ClearDelegates();
};
