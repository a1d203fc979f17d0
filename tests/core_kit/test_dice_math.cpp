/*
 * Checks the kit's random draws, weighted picks, maths helpers, hex colours and numeric properties
 * as plain value tests. Most tests run a table of inputs through one call and compare the results,
 * while the random ones either repeat a draw many times or fix the seed. An engine is created
 * where a test draws random numbers or needs scene objects, because the generator and the objects
 * belong to it. The seeded dice keep their list in statics, so within that test the order of the
 * draws decides what each later line expects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core_kit/n_random_weight.h"
#include "core_kit/ox_color.h"
#include "core_kit/ox_dice.h"
#include "core_kit/ox_math.h"
#include "core_kit/ox_progress_property_f.h"
#include "core_kit/ox_ranged_property.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(OxDiceRanges, MapADrawIntoTheRangeWithTheTopExcluded) {
  tc::Engine e;
  struct Case {
    int start, end;
    float r;
    int expected;
  };
  // Columns are start, end, draw and result. {2, 5, 0.5} gives 2 + 0.5 * 3 = 3.5, cut to 3. A draw
  // of exactly 1 still stays under the end, so 0..5 gives 4. A reversed range such as 5..2 gives
  // back its start.
  const Case cases[] = {{3, 3, 0.7f, 3}, {0, 5, 1.0f, 4}, {0, 5, 0.0f, 0},
                        {2, 5, 0.5f, 3}, {5, 2, 0.7f, 5}, {-3, 3, 1.0f, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(OxDice::Range(c.start, c.end, c.r), c.expected) << c.start << ".." << c.end << " @" << c.r;
  // The float overload keeps below its end as well: a full draw on 0..1 gives 0.999.
  EXPECT_NEAR(OxDice::Range(0.f, 1.f, 1.f), 0.999f, 1e-6f);

  // Repetition is needed because these calls draw for themselves: a chance of 100 must hold and a
  // chance of 0 must fail on each of the 2000 draws, and 2..6 may yield 2, 3, 4 or 5.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(OxDice::Roll(100));
    ASSERT_FALSE(OxDice::Roll(0));
    int v = OxDice::RegularRange(2, 6);
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
  }
  std::vector<int> one{42};
  EXPECT_EQ(OxDice::TrueRandomIndexOf(one), 0);
  std::vector<int> list{1, 2, 3};
  // Passing true takes the picked member out of the list. The three values differ, so finding no
  // copy of m afterwards shows that the returned member is the one removed.
  int m = OxDice::TrueRandomMemberOf(list, true);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(std::count(list.begin(), list.end(), m), 0);
  std::vector<int> empty;
  // The capture has to exist before the call whose message it checks. An empty list logs and
  // yields a default value, 0 for int.
  tc::LogCapture logs;
  EXPECT_EQ(OxDice::TrueRandomMemberOf(empty, true), 0);
  EXPECT_TRUE(logs.contains("empty list"));
}

TEST(OxDiceSeeded, ASeedGivesTheSameListStartingAtElementOne) {
  tc::Engine e;
  // A separate generator with the same seed supplies the expected draws without touching the
  // engine's own generator.
  tc::Random reference(7);
  std::vector<float> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(reference.value());

  for (int pass = 0; pass < 2; ++pass) {
    OxDice::SetListForSeed(7, 5);
    EXPECT_NE(e.random().seed(), 7u);  // the global generator is reseeded afterwards
    std::vector<float> got;
    for (int i = 0; i < 5; ++i) got.push_back(OxDice::NextValue());
    // The position moves on before the value is read, so reading begins at element 1 and element 0
    // comes last, after the wrap: 1, 2, 3, 4, 0.
    EXPECT_EQ(got, (std::vector<float>{draws[1], draws[2], draws[3], draws[4], draws[0]}));
  }
  // The five reads above wrapped round to the start, so this roll uses draws[1] and the range
  // below uses draws[2]. Swapping the two lines would break both.
  EXPECT_EQ(OxDice::SeededRoll(1.0f), draws[1] < 1.0f);
  EXPECT_EQ(OxDice::SeededRange(0, 10), OxDice::Range(0, 10, draws[2]));

  // Separate statics: the other dice still builds its default list on first use.
  EXPECT_TRUE(NDice::seedList.empty());
  // The first read builds the default list of 100 values from seed 99, and leaves the five-element
  // list of OxDice as it was.
  NDice::NextValue();
  EXPECT_EQ(NDice::seed, 99);
  EXPECT_EQ(NDice::seedList.size(), 100u);
  EXPECT_EQ(OxDice::seedList.size(), 5u);
}

TEST(NRandomWeightPick, FollowsTheWeights) {
  tc::Engine e;
  struct Case {
    std::vector<int> weights;
    int always;
  };
  // Each entry has one possible answer: zero weights can't be picked, a single weight wins, and an
  // empty list falls back to index 0.
  const Case fixed[] = {{{0, 0, 5}, 2}, {{5}, 0}, {{}, 0}, {{3, 0}, 0}};
  for (const auto& c : fixed)
    for (int i = 0; i < 200; ++i) ASSERT_EQ(NRandomWeight::GetRandomWeightedIndex(c.weights), c.always);

  // A fixed seed makes the counts repeatable. The weights add up to 10, so the expected shares are
  // 0.1, 0.2 and 0.7. With 20000 draws the standard deviation is at most about 0.003, well inside
  // the 0.015 tolerance.
  e.random().setSeed(12345);
  const std::vector<int> weights{1, 2, 7};
  std::vector<int> counts(3, 0);
  const int n = 20000;
  for (int i = 0; i < n; ++i) ++counts[static_cast<size_t>(NRandomWeight::GetRandomWeightedIndex(weights))];
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(counts[i] / double(n), weights[i] / 10.0, 0.015) << i;
}

TEST(OxMathHelpers, AnglesDistancesAndConvergence) {
  struct Dir {
    float x, y, angle;
  };
  // Angles run clockwise from straight up: up is 0, right is a quarter turn, down a half and left
  // three quarters.
  for (Dir d : {Dir{1, 0, kPi / 2}, Dir{0, -1, kPi}, Dir{0, 1, 0}, Dir{-1, 0, 1.5f * kPi}})
    EXPECT_NEAR(OxMath::DirectionFromVector(d.x, d.y), d.angle, 1e-5f) << d.x << "," << d.y;
  // The second point lies straight above the first in x and y, so the angle is 0; the difference
  // in z plays no part.
  EXPECT_NEAR(OxMath::DirectionFromPosition(tc::Vec3{1, 1, 5}, tc::Vec3{1, 3, -2}), 0, 1e-6f);

  struct Angle {
    float in, out;
  };
  // Any angle is brought into one positive turn, however many turns that takes: -13 needs three
  // circles added and ends near 5.85.
  for (Angle a : {Angle{-0.5f, OxMath::CIRCLE - 0.5f}, Angle{7.f, 7.f - OxMath::CIRCLE}, Angle{0, 0},
                  Angle{-13.f, -13.f + 3 * OxMath::CIRCLE}})
    EXPECT_NEAR(OxMath::TreatAngle(a.in), a.out, 1e-5f) << a.in;

  // The value is passed by reference and changed in place as well as returned. 0.5 times the
  // factor 0.5 is 0.25, while 0.05 lies inside the 0.1 threshold and snaps to zero. Towards a
  // target the same is done to the remaining distance: 0 to 10 gives 5, and 9.95 snaps to 10.
  float v = 0.5f;
  EXPECT_FLOAT_EQ(OxMath::ConvergeToZero(v, 0.5f, 0.1f), 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
  v = 0.05f;
  EXPECT_EQ(OxMath::ConvergeToZero(v, 0.5f, 0.1f), 0.f);
  v = 0;
  EXPECT_FLOAT_EQ(OxMath::ConvergeToTarget(v, 10, 0.5f, 0.1f), 5.f);
  v = 9.95f;
  EXPECT_EQ(OxMath::ConvergeToTarget(v, 10, 0.5f, 0.1f), 10.f);
  float c = 12;
  EXPECT_EQ(OxMath::Cap(c, 0, 10), 10.f);
  int ci = -4;
  EXPECT_EQ(OxMath::Cap(ci, 0, 10), 0);
  EXPECT_EQ(ci, 0);
  EXPECT_FLOAT_EQ(OxMath::DifferenceFactor(5, 10), 0.5f);

  struct Seg {
    tc::Vec2 p, expected;
  };
  // The nearest point is held to the segment's ends: x = -2 gives the start and x = 12 gives the
  // end, not a point on the extended line.
  for (Seg s : {Seg{{5, 3}, {5, 0}}, Seg{{-2, 1}, {0, 0}}, Seg{{12, -1}, {10, 0}}})
    EXPECT_EQ(OxMath::GetClosestPointToSegment2D({0, 0}, {10, 0}, s.p), s.expected);

  tc::Engine e;
  tc::GameObject* a = e.createObject("a");
  tc::GameObject* b = e.createObject("b", e.createObject("parent"));
  // The parent's offset of 10 separates local from world distance. Locally the gap is (3, 4), so
  // 5. In the world b stands at (14, 6), so the gap is (13, 4) and the square is 169 + 16.
  b->transform().parentObject()->transform().setLocalPosition({10, 0, 0});
  a->transform().setLocalPosition({1, 2, 0});
  b->transform().setLocalPosition({4, 6, 0});
  EXPECT_FLOAT_EQ(OxMath::LocalDistance(*a, *b), 5);
  EXPECT_FLOAT_EQ(OxMath::DistanceSquared2d(*a, *b), 13 * 13 + 16);
  OxMath::SetX(a->transform(), 7);
  OxMath::AddY(a->transform(), 1);
  OxMath::AddZ(a->transform(), -2);
  EXPECT_EQ(a->transform().localPosition(), (tc::Vec3{7, 3, -2}));
}

TEST(OxColorHex, RoundTripsSixDigitsAndRejectsOthers) {
  struct Case {
    tc::Color c;
    const char* hex;
  };
  // Hex carries no alpha: the black with alpha 10 writes the same six digits as an opaque one, and
  // reading back gives alpha 1.
  const Case cases[] = {{tc::Color::rgba8(255, 136, 0), "FF8800"},
                        {tc::Color::rgba8(0, 0, 0, 10), "000000"},
                        {tc::Color::rgba8(18, 52, 86), "123456"},
                        {tc::Color::white(), "FFFFFF"}};
  for (const auto& k : cases) {
    EXPECT_EQ(OxColor::ColorToHex(k.c), k.hex);
    tc::Color back = OxColor::HexToColor(k.hex);
    EXPECT_NEAR(back.r, k.c.r, 1e-6f);
    EXPECT_NEAR(back.b, k.c.b, 1e-6f);
    EXPECT_EQ(back.a, 1.f);
  }
  EXPECT_EQ(OxColor::HexToColor("00ff7f"), tc::Color::rgba8(0, 255, 127));
  for (const char* bad : {"12", "zz0000", ""}) {
    tc::LogCapture logs;
    EXPECT_EQ(OxColor::HexToColor(bad), tc::Color::black()) << bad;
    EXPECT_TRUE(logs.contains("Not a hex colour")) << bad;
  }
}

TEST(OxRangedPropertyValues, BaseAndRangeGiveBounds) {
  struct Case {
    float base, range, percent;
    bool capAtZero;
    float min, max;
    bool hasRange;
  };
  // The spread is range plus base times percent: 10 with 2 and 0.1 gives 10 ± 3. For base -1 and
  // percent 3 the spread is -3, so the raw bounds are 2 and -4; the 2 is held at zero and the pair
  // is swapped to -4..0.
  const Case cases[] = {
      {10, 2, 0.1f, true, 7, 13, true},
      {1, 2, 0, true, 0, 3, true},  // would cross zero: held at zero
      {1, 2, 0, false, -1, 3, true},
      {-1, 0, 3, true, -4, 0, true},  // the percent flips the bounds: capped, then swapped
      {5, 0, 0, true, 0, 0, false},
  };
  for (const auto& c : cases) {
    OxRangedProperty p;
    p.SetValueBase(c.base, c.range, c.percent, c.capAtZero);
    EXPECT_EQ(p.hasRange, c.hasRange) << c.base;
    if (!c.hasRange) {
      // Without a range Value() returns the base and needs no random draw, so no engine exists
      // yet. The ranged draws below come after one is created.
      EXPECT_EQ(p.Value(), c.base);
      continue;
    }
    EXPECT_FLOAT_EQ(p.Min(), c.min) << c.base << " " << c.range << " " << c.percent;
    EXPECT_FLOAT_EQ(p.Max(), c.max) << c.base << " " << c.range << " " << c.percent;
  }

  tc::Engine e;
  OxRangedProperty p;
  p.SetValueMinMax(3);
  EXPECT_FALSE(p.hasRange);
  EXPECT_EQ(p.Value(), 3.f);
  p.SetValueMinMax(2, 6);
  for (int i = 0; i < 500; ++i) {
    float v = p.Value();
    ASSERT_GE(v, 2.f);
    ASSERT_LE(v, 6.f);
  }
  // The minimum is held at 6, so both bounds are equal, yet the property still counts as ranged
  // and each draw gives 6.
  p.Min(10);  // never above max
  EXPECT_EQ(p.Min(), 6.f);
  EXPECT_TRUE(p.hasRange);
  OxRangedProperty copy;
  copy.CopyDataFrom(p);
  EXPECT_EQ(copy.Min(), 6.f);
  EXPECT_EQ(copy.Value(), 6.f);
}

TEST(OxProgressPropertyFValues, ReportsEachEndOnceAndEveryChange) {
  std::vector<std::string> log;
  // A start value of -1 means start full, at 10. The third argument lets a full value follow the
  // maximum when that rises.
  OxProgressPropertyF p(10, -1, true);
  EXPECT_EQ(p.Value(), 10.f);
  p.onReachMin = Ox::VoidDelegate::from([&] { log.push_back("min"); });
  p.onReachMax = Ox::VoidDelegate::from([&] { log.push_back("max"); });
  p.onModify = Ox::FloatDelegate::from([&](float v) { log.push_back("modify " + std::to_string(int(v))); });

  struct Step {
    float set;
    std::vector<std::string> calls;
    float value;
  };
  // The end is reported before the change. Setting 0 again, or -3 which is held at 0, changes
  // nothing and so calls nothing.
  const Step steps[] = {
      {0, {"min", "modify 0"}, 0}, {0, {}, 0}, {-3, {}, 0}, {4, {"modify 4"}, 4}, {15, {"max", "modify 10"}, 10},
  };
  for (const auto& s : steps) {
    log.clear();
    p.Value(s.set);
    EXPECT_EQ(log, s.calls) << s.set;
    EXPECT_EQ(p.Value(), s.value) << s.set;
  }
  // oldValue holds the value before the last change, the step from 4 to 10.
  EXPECT_TRUE(p.wasAtMin == false && p.oldValue == 4);

  log.clear();
  // The full value moves up from 10 to 20, and a quarter of 20 is then 5. The empty log below
  // shows that neither setter reports through the delegates.
  p.MaxValue(20);
  EXPECT_EQ(p.Value(), 20.f);
  EXPECT_FLOAT_EQ(p.Percent(), 1);
  p.Percent(0.25f);
  EXPECT_EQ(p.Value(), 5.f);
  EXPECT_TRUE(log.empty());

  // Without the following flag a lower maximum still cuts 8 down to 5, but a higher one leaves it
  // there.
  OxProgressPropertyF fixed(10, 8, false);
  fixed.MaxValue(5);
  EXPECT_EQ(fixed.Value(), 5.f);
  fixed.MaxValue(50);
  EXPECT_EQ(fixed.Value(), 5.f);
  p.ClearDelegates();
  p.Value(0);
  EXPECT_TRUE(log.empty());
}
