#pragma once
// Named easing curves, as the game's tweens ask for them ("easeOutBack", "linear", ...).
#include <optional>
#include <string_view>

namespace tc {

enum class Ease {
  Linear,
  Spring,
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseInQuart,
  EaseOutQuart,
  EaseInOutQuart,
  EaseInQuint,
  EaseOutQuint,
  EaseInOutQuint,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInExpo,
  EaseOutExpo,
  EaseInOutExpo,
  EaseInCirc,
  EaseOutCirc,
  EaseInOutCirc,
  EaseInBounce,
  EaseOutBounce,
  EaseInOutBounce,
  EaseInBack,
  EaseOutBack,
  EaseInOutBack,
  EaseInElastic,
  EaseOutElastic,
  EaseInOutElastic,
  Punch,
};

// Value of the curve at t in [0, 1]; 0 at t = 0 and 1 at t = 1 (Punch returns to 0).
float evaluateEase(Ease e, float t);
// "easeOutBack" -> Ease::EaseOutBack; case-insensitive; nullopt for an unknown name.
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease e);

}  // namespace tc
