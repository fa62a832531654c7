// A 2D affine map (2x2 linear part and a translation): bones, sprite quads and UI frames all use it.
#pragma once
#include <cmath>
#include <optional>

#include "platform/core/Math.h"

namespace eng {

struct Affine2 {
  // x' = a*x + b*y + tx ; y' = c*x + d*y + ty
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  [[nodiscard]] static constexpr Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  // Translation, rotation (degrees, counter-clockwise) and scale, applied scale first.
  [[nodiscard]] static Affine2 trs(Vec2 t, float rotation_degrees, Vec2 s) {
    const float r = rotation_degrees * (3.14159265358979323846f / 180.0f);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, -sn * s.y, sn * s.x, cs * s.y, t.x, t.y};
  }
  [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // this * o: `o` first, then this.
  [[nodiscard]] constexpr Affine2 operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
            c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }
  [[nodiscard]] constexpr float determinant() const { return a * d - b * c; }
  // The inverse map; a collapsed map (a zero scale) has none.
  [[nodiscard]] std::optional<Affine2> inverse() const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    return Affine2{d * inv, -b * inv, -c * inv, a * inv, (b * ty - d * tx) * inv, (c * tx - a * ty) * inv};
  }
};

}  // namespace eng
