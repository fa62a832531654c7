// The easing curves of Ease.h, for the code that evaluates them in bulk.
#pragma once
#include <cmath>
#include <numbers>

#include "platform/tween/Ease.h"

namespace eng::detail {

inline constexpr float kEasePi = std::numbers::pi_v<float>;

// Four parabolic arcs with breakpoints at 1, 2 and 2.5 over d1. Since n1 is d1 squared, the first
// arc reaches exactly 1 at t = 1 / 2.75, and the last gives 0.015625 + 0.984375 = 1 at t = 1.
inline float out_bounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    // Moving t to the arc's centre makes the parabola symmetric: 0.75 in the middle, and 0.25 +
    // 0.75 = 1 at both edges, so it joins its neighbours without a jump.
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// The Flash family: the value runs to the end and back `kEaseOvershoot` times (a fraction of a run
// at the end is allowed), each run shaped by `shape` measured from the start value.
template <class Shape>
inline float flash(float t, Shape shape) {
  const float n = kEaseOvershoot;
  // With n = 1.70158, t = 0.5 is in run 1 at u = 0.85, rising. t = 1 is in run 2 at u = 0.70,
  // falling, so plain Flash ends near 0.30 and not at 1. At t = 0, step is 0 and u is 1, which
  // counts as falling and gives shape(0).
  const float step = std::ceil(t * n);  // 1-based run index (0 only at t = 0)
  const float u = t * n - (step - 1);   // progress within the run, 0..1
  const bool rising = static_cast<int>(step) % 2 != 0;
  return shape(rising ? u : 1 - u);
}

// The curve itself, inline so the per-frame tween loop evaluates it without a call.
[[gnu::always_inline]] inline float ease_curve(Ease ease, float t) {
  using std::cos;
  using std::pow;
  using std::sin;
  using std::sqrt;
  switch (ease) {
    case Ease::Linear:
    case Ease::InternalZero:
    case Ease::InternalCustom: return t;
    case Ease::InSine: return 1 - cos(t * kEasePi / 2);
    case Ease::OutSine: return sin(t * kEasePi / 2);
    case Ease::InOutSine: return -(cos(kEasePi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::Unset:
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The halves meet at t = 0.5, where both formulas give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      // u runs from 1 down to 0 over the second half, which turns the first half's curve round to
      // land on 1.
      const float u = -2 * t + 2;
      return t < 0.5f ? 4 * t * t * t : 1 - u * u * u / 2;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      const float u = 1 - t;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      const float u = -2 * t + 2;
      return t < 0.5f ? 8 * t * t * t * t : 1 - u * u * u * u / 2;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = 1 - t;
      return 1 - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      const float u = -2 * t + 2;
      return t < 0.5f ? 16 * t * t * t * t * t : 1 - u * u * u * u * u / 2;
    }
    // The power alone would give 1/1024 at t = 0, so the guard makes the start exactly 0. OutExpo
    // has the same guard at its end.
    case Ease::InExpo: return t <= 0 ? 0 : pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? pow(2.0f, 20 * t - 10) / 2 : (2 - pow(2.0f, -20 * t + 10)) / 2;
    // The clamp to 0 keeps sqrt from returning NaN when t lies slightly past 1.
    case Ease::InCirc: return 1 - sqrt(std::fmax(0.0f, 1 - t * t));
    case Ease::OutCirc: return sqrt(std::fmax(0.0f, 1 - (t - 1) * (t - 1)));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - sqrt(std::fmax(0.0f, 1 - 4 * t * t))) / 2
                      : (sqrt(std::fmax(0.0f, 1 - (-2 * t + 2) * (-2 * t + 2))) + 1) / 2;
    case Ease::InElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      // Without the guards the curve would start about 0.0005 away from 0. At t = 1 the sine's
      // argument is a quarter turn below zero, which gives 1.
      return -pow(2.0f, 10 * t - 10) * sin((t * 10 - 10.75f) * (2 * kEasePi / 3));
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return pow(2.0f, -10 * t) * sin((t * 10 - 0.75f) * (2 * kEasePi / 3)) + 1;
    }
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      constexpr float c5 = 2 * kEasePi / 4.5f;
      return t < 0.5f ? -(pow(2.0f, 20 * t - 10) * sin((20 * t - 11.125f) * c5)) / 2
                      : pow(2.0f, -20 * t + 10) * sin((20 * t - 11.125f) * c5) / 2 + 1;
    }
    case Ease::InBack: {
      constexpr float c1 = kEaseOvershoot, c3 = c1 + 1;
      // Goes below 0 before it rises, to about -0.1 near t = 0.42, so callers must accept values
      // outside 0..1.
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutBack: {
      constexpr float c1 = kEaseOvershoot, c3 = c1 + 1;
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack: {
      // The larger factor makes up for each half covering just half of the range.
      constexpr float c2 = kEaseOvershoot * 1.525f;
      return t < 0.5f ? (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    // The same arcs mirrored in time and value, so the small bounces come first.
    case Ease::InBounce: return 1 - out_bounce(1 - t);
    case Ease::OutBounce: return out_bounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
    case Ease::Flash: return flash(t, [](float u) { return u; });
    case Ease::InFlash: return flash(t, [](float u) { return u * u; });
    case Ease::OutFlash: return flash(t, [](float u) { return 1 - (1 - u) * (1 - u); });
    case Ease::InOutFlash:
      return flash(t, [](float u) { return u < 0.5f ? 2 * u * u : 1 - (-2 * u + 2) * (-2 * u + 2) / 2; });
  }
  // Reached just for a value that is no enumerator, as the switch handles all of them.
  return t;
}

}  // namespace eng::detail
