// A 2D affine transform (2x2 linear part and a translation), as bones and quads use it.
#pragma once
#include <cmath>

#include "platform/core/Math.h"

namespace eng {

struct Affine2 {
  // x' = a*x + b*y + tx ; y' = c*x + d*y + ty
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Translation, rotation (degrees, counter-clockwise) and scale, applied scale first.
  static Affine2 trs(float x, float y, float rotation_degrees, float scale_x, float scale_y) {
    const float r = rotation_degrees * (3.14159265358979323846f / 180.0f);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale_x, -sn * scale_y, sn * scale_x, cs * scale_y, x, y};
  }
  [[nodiscard]] Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // this * o: `o` first, then this.
  [[nodiscard]] Affine2 operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, a * o.tx + b * o.ty + tx,
            c * o.tx + d * o.ty + ty};
  }
};

}  // namespace eng
