#pragma once
// A curve through keys, as editors make them: each key has a time, a value and tangents.
#include <vector>

namespace tc {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

  // Clamped to the first and last key outside their range.
  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  void addKey(CurveKey k);

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace tc
