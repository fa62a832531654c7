/*
 * Checks the easing library against closed forms computed separately in double precision. One
 * function maps each Ease value to its reference curve, with helpers for the bounce, flash and
 * in-out quadratic shapes, and the tests compare it with the library at a table of points. Further
 * tests pin the end points and the mapping from stored integers to curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/tween/Ease.h"

namespace {

using eng::Ease;

// Reference curves in double precision, from the usual closed forms (Penner's equations with
// overshoot 1.70158, elastic period 0.3 and 0.45), written independently of the library.
constexpr double kPi = std::numbers::pi;
// Serves twice below: as the overshoot of the Back curves and as the number of runs in the Flash
// family.
constexpr double s1 = 1.70158;

double bounce_out(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

// Flash family: runs of length 1/n (n = 1.70158) alternately up and down, each shaped by `f`.
double flash_ref(double t, const std::function<double(double)>& f) {
  const double n = s1;
  const double x = t * n;
  // Runs are numbered from 1, odd ones rising and even ones falling. At t = 0 the number is 0,
  // which is even, and u is 1, so the result is f(0) and the curve still starts at the bottom.
  const double step = std::ceil(x);
  const double u = x - (step - 1);
  return static_cast<long>(step) % 2 != 0 ? f(u) : f(1 - u);
}

double in_out_quad(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

double reference(Ease e, double t) {
  switch (e) {
    // Written differently from OutQuad but equal to it: both expand to 2t - t^2.
    case Ease::Unset: return 1 - (1 - t) * (1 - t);  // the default easing, OutQuad
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return in_out_quad(t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return std::pow(t - 1, 3) + 1;
    case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1 - std::pow(t - 1, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4);
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 + std::pow(t - 1, 5);
    case Ease::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5);
    // The end point needs its own answer: the formula gives 2^-10, about 0.001, at 0, far outside
    // the tolerance used below.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(2 * t - 2, 2)) + 1) / 2;
    case Ease::InElastic: {  // amplitude 1, period p = 0.3, phase s = p / 4
      if (t == 0 || t == 1) return t;
      const double p = 0.3, s = p / 4;
      return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
    }
    case Ease::OutElastic: {
      if (t == 0 || t == 1) return t;
      const double p = 0.3, s = p / 4;
      return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    }
    case Ease::InOutElastic: {  // period 0.3 * 1.5 over the doubled time
      if (t == 0 || t == 1) return t;
      const double p = 0.45, s = p / 4;
      // Doubled time runs from -1 to 1. Both halves meet at u = 0, where the sine is -1 and each
      // gives 0.5.
      const double u = 2 * t - 1;
      return t < 0.5 ? -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p)
                     : 0.5 * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
    }
    case Ease::InBack: return t * t * ((s1 + 1) * t - s1);
    case Ease::OutBack: {
      const double u = t - 1;
      return u * u * ((s1 + 1) * u + s1) + 1;
    }
    case Ease::InOutBack: {
      const double s = s1 * 1.525;
      // Each half covers a full unit of u, the second shifted back to run from -1 to 0.
      double u = 2 * t;
      if (u < 1) return 0.5 * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5 * (u * u * ((s + 1) * u + s) + 2);
    }
    // The In form is the Out form turned about the centre: time and value are both taken from 1.
    case Ease::InBounce: return 1 - bounce_out(1 - t);
    case Ease::OutBounce: return bounce_out(t);
    case Ease::InOutBounce: return t < 0.5 ? (1 - bounce_out(1 - 2 * t)) / 2 : (1 + bounce_out(2 * t - 1)) / 2;
    case Ease::Flash: return flash_ref(t, [](double u) { return u; });
    case Ease::InFlash: return flash_ref(t, [](double u) { return u * u; });
    case Ease::OutFlash: return flash_ref(t, [](double u) { return u * (2 - u); });
    case Ease::InOutFlash: return flash_ref(t, in_out_quad);
    case Ease::InternalZero:
    case Ease::InternalCustom: return t;  // internal curves evaluate as Linear
  }
  // Reached only by a value without a case; -1 lies well away from the curves, so the comparison
  // fails.
  return -1;
}

TEST(Ease, EveryStoredValueMatchesItsClosedFormAtATableOfPoints) {
  const std::vector<double> points{0,    0.05, 0.1, 0.2,  0.25, 0.3, 0.36, 0.45, 0.5,
                                   0.55, 0.6,  0.7, 0.75, 0.8,  0.9, 0.95, 0.99, 1};
  for (int v = 0; v < eng::kEaseCount; ++v) {
    const Ease e = eng::ease_from_int(v);
    // A value that fell back to another curve would be tested under the wrong number, so the test
    // stops here.
    ASSERT_EQ(static_cast<int>(e), v);
    for (double t : points) {
      // The library gets t rounded to float while the reference keeps the double, and steep curves
      // enlarge that difference.
      EXPECT_NEAR(eng::evaluate(e, static_cast<float>(t)), reference(e, t), 2e-5) << "ease " << v << " at " << t;
    }
  }
}

TEST(Ease, AllButTheFlashFamilyRunFromZeroToOne) {
  for (int v = 0; v < eng::kEaseCount; ++v) {
    const Ease e = eng::ease_from_int(v);
    // This range test relies on the four Flash values standing next to each other in the enum.
    if (e >= Ease::Flash && e <= Ease::InOutFlash) continue;
    EXPECT_NEAR(eng::evaluate(e, 0), 0, 1e-6) << v;
    EXPECT_NEAR(eng::evaluate(e, 1), 1, 1e-6) << v;
  }
  // The Flash family stops part way down its second run (1.70158 runs).
  EXPECT_NEAR(eng::evaluate(Ease::Flash, 1), 2 - s1, 1e-5);
  EXPECT_NEAR(eng::evaluate(Ease::Flash, 0), 0, 1e-6);
}

TEST(Ease, UnknownStoredValuesFallBackToTheDefault) {
  EXPECT_EQ(eng::ease_from_int(-1), Ease::Unset);
  // 38 is one past the last stored value, 37, and -1 is one before the first.
  EXPECT_EQ(eng::ease_from_int(38), Ease::Unset);
  EXPECT_EQ(eng::ease_from_int(6), Ease::OutQuad);
  EXPECT_EQ(eng::ease_from_int(32), Ease::Flash);
  EXPECT_FLOAT_EQ(eng::evaluate(Ease::Unset, 0.3f), eng::evaluate(Ease::OutQuad, 0.3f));
}

}  // namespace
