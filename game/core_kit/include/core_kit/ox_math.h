/*
 * Groups stateless helpers as static functions, so nothing is constructed and no state carries
 * over between calls. The converging and capping functions change the caller's own variable, while
 * the direction and distance functions return a fresh result. The axis functions come in two
 * layers: the component overloads fetch the transform and pass it to the transform overloads.
 */
#pragma once
// Convergence, clamping, angles and distances. Angles are radians: 0 straight up (+y),
// pi/2 to the right.
#include "tc/object.h"
#include "tc/types.h"

class OxMath {
 public:
  static constexpr float GOLDEN_RATIO = 1.618034f;
  static constexpr float GOLDEN_RATIO_INVERSE = 0.618034f;
  static constexpr float CIRCLE = 6.2831855f;
  static constexpr float RIGHT_ANGLE = 1.5707964f;
  static constexpr float ANGLE_45 = 0.7853982f;
  static constexpr float PI_RECIP = 0.31830987f;

  // Each writes its result back through the reference and returns it.
  static float ConvergeToZero(float& originalValue, float convergeFactor, float cutoffLimit);
  static float ConvergeToTarget(float& originalValue, float targetValue, float convergeFactor, float cutoffLimit);
  // The argument must be a variable of exactly this type, since a non-const reference binds to
  // neither a literal nor a converted value; that also picks the overload, so Cap(f, 0, 5) with a
  // float f lands here despite the int limits.
  static float Cap(float& targetValue, float min, float max);
  static int Cap(int& targetValue, int min, int max);

  static float DifferenceFactor(float value, float anchor);
  static float DirectionFromPosition(tc::Vec2 origin, tc::Vec2 target);
  static float DirectionFromPosition(tc::Vec3 origin, tc::Vec3 target);
  // By the convention above, (0, 1) gives 0 and (1, 0) gives pi/2.
  static float DirectionFromVector(float x, float y);
  static float DirectionFromVector(tc::Vec2 vector);
  static float DistanceSquared2d(tc::Vec2 a, tc::Vec2 b);
  static float DistanceSquared2d(const tc::GameObject& a, const tc::GameObject& b);
  static float LocalDistance(const tc::GameObject& a, const tc::GameObject& b);
  // Into [0, 2pi).
  static float TreatAngle(float angle);
  static tc::Vec2 GetClosestPointToSegment2D(tc::Vec2 segmentStart, tc::Vec2 segmentEnd, tc::Vec2 targetPoint);

  static void SetX(tc::Transform& t, float v);
  static void SetY(tc::Transform& t, float v);
  static void SetZ(tc::Transform& t, float v);
  static void AddX(tc::Transform& t, float v);
  static void AddY(tc::Transform& t, float v);
  static void AddZ(tc::Transform& t, float v);
  // The component can be const because only its transform is changed, not the component itself.
  static void SetX(const tc::Component& c, float v) { SetX(c.transform(), v); }
  static void SetY(const tc::Component& c, float v) { SetY(c.transform(), v); }
  static void SetZ(const tc::Component& c, float v) { SetZ(c.transform(), v); }
  static void AddX(const tc::Component& c, float v) { AddX(c.transform(), v); }
  static void AddY(const tc::Component& c, float v) { AddY(c.transform(), v); }
  static void AddZ(const tc::Component& c, float v) { AddZ(c.transform(), v); }
};
