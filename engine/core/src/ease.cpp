/*
 * Maps animation progress to an eased value and converts between curve ids and their text names.
 * Progress outside 0 to 1 is pinned to the end values first, so the formulas in the switch see
 * only the open interval. Bounce and elastic are written once as "out" curves, and their "in" and
 * "in-out" forms are mirrored or halved from these. One table serves both name lookups, and no
 * state is kept between calls.
 */
#include "tc/ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace tc {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;

float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t) {
  // The ends are pinned because the decaying sine has not died out at t = 1: it would return about
  // 1.0005.
  if (t <= 0 || t >= 1) return t <= 0 ? 0.f : 1.f;
  return std::pow(2.f, -10 * t) * std::sin((t - 0.075f) * (2 * kPi) / 0.3f) + 1;
}

struct Named {
  Ease e;
  const char* name;
};
// The array size must match the list. A larger size leaves entries with a null name, which
// easeFromName would pass on to a string_view.
constexpr std::array<Named, 33> kNames{{
    {Ease::Linear, "linear"},
    {Ease::Spring, "spring"},
    {Ease::EaseInQuad, "easeInQuad"},
    {Ease::EaseOutQuad, "easeOutQuad"},
    {Ease::EaseInOutQuad, "easeInOutQuad"},
    {Ease::EaseInCubic, "easeInCubic"},
    {Ease::EaseOutCubic, "easeOutCubic"},
    {Ease::EaseInOutCubic, "easeInOutCubic"},
    {Ease::EaseInQuart, "easeInQuart"},
    {Ease::EaseOutQuart, "easeOutQuart"},
    {Ease::EaseInOutQuart, "easeInOutQuart"},
    {Ease::EaseInQuint, "easeInQuint"},
    {Ease::EaseOutQuint, "easeOutQuint"},
    {Ease::EaseInOutQuint, "easeInOutQuint"},
    {Ease::EaseInSine, "easeInSine"},
    {Ease::EaseOutSine, "easeOutSine"},
    {Ease::EaseInOutSine, "easeInOutSine"},
    {Ease::EaseInExpo, "easeInExpo"},
    {Ease::EaseOutExpo, "easeOutExpo"},
    {Ease::EaseInOutExpo, "easeInOutExpo"},
    {Ease::EaseInCirc, "easeInCirc"},
    {Ease::EaseOutCirc, "easeOutCirc"},
    {Ease::EaseInOutCirc, "easeInOutCirc"},
    {Ease::EaseInBounce, "easeInBounce"},
    {Ease::EaseOutBounce, "easeOutBounce"},
    {Ease::EaseInOutBounce, "easeInOutBounce"},
    {Ease::EaseInBack, "easeInBack"},
    {Ease::EaseOutBack, "easeOutBack"},
    {Ease::EaseInOutBack, "easeInOutBack"},
    {Ease::EaseInElastic, "easeInElastic"},
    {Ease::EaseOutElastic, "easeOutElastic"},
    {Ease::EaseInOutElastic, "easeInOutElastic"},
    {Ease::Punch, "punch"},
}};
}  // namespace

float evaluateEase(Ease e, float t) {
  if (t <= 0) return 0.f;
  // Punch comes back to where it began, so its end value is 0. The pins also make the ends exact
  // for curves that only come near them: the EaseInExpo formula gives about 0.001 at t = 0.
  if (t >= 1) return e == Ease::Punch ? 0.f : 1.f;
  // Sets how far the Back curves swing past their ends: EaseInBack at t = 0.5 gives 0.25 *
  // (1.35079 - 1.70158), about -0.088. The in-out form uses the larger s2.
  constexpr float s = 1.70158f, s2 = s * 1.525f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::Spring:
      // Can exceed 1 on the way, about 1.05 at t = 0.5, so callers must accept values beyond the
      // target.
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
    case Ease::EaseInQuad:
      return t * t;
    case Ease::EaseOutQuad:
      return -t * (t - 2);
    case Ease::EaseInOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::EaseInCubic:
      return t * t * t;
    case Ease::EaseOutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::EaseInOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Ease::EaseInQuart:
      return t * t * t * t;
    case Ease::EaseOutQuart: {
      float u = t - 1;
      return 1 - u * u * u * u;
    }
    case Ease::EaseInOutQuart: {
      float u = t - 1;
      return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
    }
    case Ease::EaseInQuint:
      return t * t * t * t * t;
    case Ease::EaseOutQuint: {
      float u = t - 1;
      return 1 + u * u * u * u * u;
    }
    case Ease::EaseInOutQuint: {
      float u = t - 1;
      return t < 0.5f ? 16 * t * t * t * t * t : 1 + 16 * u * u * u * u * u;
    }
    case Ease::EaseInSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOutSine:
      return std::sin(t * kPi / 2);
    case Ease::EaseInOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::EaseInExpo:
      return std::pow(2.f, 10 * (t - 1));
    case Ease::EaseOutExpo:
      return 1 - std::pow(2.f, -10 * t);
    case Ease::EaseInOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.f, 20 * t - 10) : 1 - 0.5f * std::pow(2.f, -20 * t + 10);
    case Ease::EaseInCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::EaseOutCirc: {
      float u = t - 1;
      return std::sqrt(1 - u * u);
    }
    case Ease::EaseInOutCirc: {
      float u = 2 * t;
      if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
      // Moves the second half to the range -1 to 0, so it mirrors the first: t = 0.75 gives u =
      // -0.5 and a result of about 0.933.
      u -= 2;
      return 0.5f * (std::sqrt(1 - u * u) + 1);
    }
    case Ease::EaseInBounce:
      return 1 - bounceOut(1 - t);
    case Ease::EaseOutBounce:
      return bounceOut(t);
    case Ease::EaseInOutBounce:
      // Each half runs a full bounce at double speed and half height. For t = 0.25, bounceOut(0.5)
      // is 0.765625, so the result is 0.1171875.
      return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) * 0.5f : bounceOut(2 * t - 1) * 0.5f + 0.5f;
    case Ease::EaseInBack:
      return t * t * ((s + 1) * t - s);
    case Ease::EaseOutBack: {
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::EaseInOutBack: {
      float u = 2 * t;
      if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
      u -= 2;
      return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case Ease::EaseInElastic:
      return 1 - elasticOut(1 - t);
    case Ease::EaseOutElastic:
      return elasticOut(t);
    case Ease::EaseInOutElastic:
      return t < 0.5f ? (1 - elasticOut(1 - 2 * t)) * 0.5f : elasticOut(2 * t - 1) * 0.5f + 0.5f;
    case Ease::Punch:
      // Out and back: a kick that settles at the start value.
      return std::sin(t * kPi * 3) * std::pow(1 - t, 2.f);
  }
  return t;
}

std::optional<Ease> easeFromName(std::string_view name) {
  auto lower = [](std::string_view s) {
    std::string o(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a signed char can hold.
    for (auto& ch : o) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return o;
  };
  std::string want = lower(name);
  // Ignores case but needs the whole name: "EASEINQUAD" matches, while a stray space gives
  // nullopt.
  for (auto& n : kNames)
    if (lower(n.name) == want) return n.e;
  return std::nullopt;
}

std::string_view easeName(Ease e) {
  for (auto& n : kNames)
    if (n.e == e) return n.name;
  // An id absent from the table reads as linear, in line with evaluateEase, which returns t for
  // it.
  return "linear";
}

}  // namespace tc
