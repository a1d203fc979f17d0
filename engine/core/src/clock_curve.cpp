/*
 * Supplies a wall clock in Unix milliseconds that can be pinned or shifted, and keyframe curves
 * sampled by cubic Hermite blending. Curve keys are sorted by time at construction and again on
 * addKey, because the binary search in evaluate depends on that order.
 */
#include <algorithm>
#include <chrono>

#include "tc/animation_curve.h"
#include "tc/clock.h"

namespace tc {

int64_t WallClock::nowUnixMs() const {
  if (pinned_) return clampUnixMs(saturatingAdd(*pinned_, offsetMs_));
  using namespace std::chrono;
  return clampUnixMs(
      saturatingAdd(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(), offsetMs_));
}

void WallClock::advanceMs(int64_t ms) { offsetMs_ = saturatingAdd(offsetMs_, ms); }

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope becomes 0. From (0, 0) to (2, 1) it is 0.5 at
  // both ends, which makes the blend a straight line.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::addKey(CurveKey k) {
  keys_.push_back(k);
  std::sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float u = (t - a.time) / dt, u2 = u * u, u3 = u2 * u;
  // Cubic Hermite between the two keys.
  float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // Tangents are slopes per unit of time, so dt rescales them to the 0..1 span of u.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace tc
