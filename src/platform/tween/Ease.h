// Easing curves of the tween library, by the integer values level data stores (0..37).
#pragma once
#include <cstdint>

namespace eng {

enum class Ease : std::uint8_t {
  Unset = 0,  // evaluates as OutQuad, the library's default easing
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
  InternalZero,    // 36: evaluates as Linear (the engine has no use for a zero curve)
  InternalCustom,  // 37: evaluates as Linear (there are no custom curves in data)
};

inline constexpr int kEaseCount = 38;

// Overshoot of the Back curves and number of half-flashes of the Flash family (the library default).
inline constexpr float kEaseOvershoot = 1.70158f;

// The curve a stored value names; values outside 0..37 are Unset (evaluated as OutQuad).
[[nodiscard]] constexpr Ease ease_from_int(int value) {
  return value >= 0 && value < kEaseCount ? static_cast<Ease>(value) : Ease::Unset;
}

// Eased progress of `t` (0..1) on `ease`; 0 and 1 map to 0 and 1 except for the Flash family.
[[nodiscard]] float evaluate(Ease ease, float t);

}  // namespace eng
