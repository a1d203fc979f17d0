/*
 * Helpers for easing and clamping values, for 2D angles and distances, and for moving a transform
 * along one local axis. The Converge and Cap functions change the variable passed in and also
 * return it, so a field can be eased by one call per frame. Directions are in radians, measured
 * clockwise from straight up, and pass through TreatAngle to stay within one turn.
 */
#include "core_kit/ox_math.h"

#include <cmath>
#include <numbers>

// Here factor is the share kept per call, so it must be below 1 to shrink v. With factor 0.5 and
// cutoff 0.1, 0.3 becomes 0.15, 0.075 and then 0.
float OxMath::ConvergeToZero(float& v, float factor, float cutoff) {
  if (v == 0 || std::fabs(v) < cutoff) {
    v = 0;
  } else {
    v *= factor;
  }
  return v;
}

// Here factor is the share of the gap closed per call: from 0 toward 10 with 0.25, v becomes 2.5,
// then 4.375. Inside the cutoff it lands exactly on the target.
float OxMath::ConvergeToTarget(float& v, float target, float factor, float cutoff) {
  if (v != target) {
    const float d = target - v;
    if (std::fabs(d) < cutoff) {
      v = target;
    } else {
      v += d * factor;
    }
  }
  return v;
}

// The upper limit is applied last, so it wins if min is larger than max.
float OxMath::Cap(float& v, float min, float max) {
  if (v < min) v = min;
  if (v > max) v = max;
  return v;
}

int OxMath::Cap(int& v, int min, int max) {
  if (v < min) v = min;
  if (v > max) v = max;
  return v;
}

// Signed gap as a share of anchor, which must not be 0: value 75 with anchor 100 gives 0.25, value
// 120 gives -0.2.
float OxMath::DifferenceFactor(float value, float anchor) { return (anchor - value) / anchor; }

float OxMath::DirectionFromPosition(tc::Vec2 origin, tc::Vec2 target) {
  // Reversing the y difference makes angles grow clockwise, and the quarter turn moves 0 to
  // straight up. From (0, 0), a target at (0, 1) gives -pi/2 + pi/2 = 0 and one at (1, 0) gives
  // pi/2.
  return TreatAngle(std::atan2(origin.y - target.y, target.x - origin.x) + std::numbers::pi_v<float> / 2);
}

float OxMath::DirectionFromPosition(tc::Vec3 origin, tc::Vec3 target) {
  return DirectionFromPosition(origin.xy(), target.xy());
}

float OxMath::DirectionFromVector(float x, float y) { return DirectionFromPosition(tc::Vec2{0, 0}, tc::Vec2{x, y}); }
float OxMath::DirectionFromVector(tc::Vec2 v) { return DirectionFromVector(v.x, v.y); }

// Leaves out the square root, so compare the result with a squared distance.
float OxMath::DistanceSquared2d(tc::Vec2 a, tc::Vec2 b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

float OxMath::DistanceSquared2d(const tc::GameObject& a, const tc::GameObject& b) {
  return DistanceSquared2d(a.transform().position().xy(), b.transform().position().xy());
}

float OxMath::LocalDistance(const tc::GameObject& a, const tc::GameObject& b) {
  return std::sqrt(DistanceSquared2d(a.transform().localPosition().xy(), b.transform().localPosition().xy()));
}

float OxMath::TreatAngle(float angle) {
  // Adding or taking off a turn does not change infinity, so the loops below would never end on
  // it.
  if (!std::isfinite(angle)) return angle;
  while (angle >= CIRCLE) angle -= CIRCLE;
  while (angle < 0) angle += CIRCLE;
  return angle;
}

tc::Vec2 OxMath::GetClosestPointToSegment2D(tc::Vec2 s, tc::Vec2 e, tc::Vec2 p) {
  const tc::Vec2 d = e - s;
  const float len2 = d.x * d.x + d.y * d.y;
  // A segment of no length has no direction to project on, and the division below would fail.
  if (len2 == 0) return s;
  // Position of the projection along the segment, 0 at s and 1 at e. From (0, 0) to (10, 0), the
  // point (13, 4) gives 1.3, which is cut to 1, so the end point is returned.
  float t = ((p.x - s.x) * d.x + (p.y - s.y) * d.y) / len2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return s + d * t;
}

void OxMath::SetX(tc::Transform& t, float v) {
  tc::Vec3 p = t.localPosition();
  t.setLocalPosition({v, p.y, p.z});
}
void OxMath::SetY(tc::Transform& t, float v) {
  tc::Vec3 p = t.localPosition();
  t.setLocalPosition({p.x, v, p.z});
}
void OxMath::SetZ(tc::Transform& t, float v) {
  tc::Vec3 p = t.localPosition();
  t.setLocalPosition({p.x, p.y, v});
}
void OxMath::AddX(tc::Transform& t, float v) { SetX(t, t.localPosition().x + v); }
void OxMath::AddY(tc::Transform& t, float v) { SetY(t, t.localPosition().y + v); }
void OxMath::AddZ(tc::Transform& t, float v) { SetZ(t, t.localPosition().z + v); }
