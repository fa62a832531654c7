// A 2D affine map (rotation, scale, translation) from a UI node's local space to its canvas.
#pragma once
#include <cmath>

#include "platform/core/Math.h"

namespace eng {

struct Affine2 {
  // p' = (a x + c y + tx, b x + d y + ty)
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This map after `inner`: apply(inner.apply(p)).
  [[nodiscard]] constexpr Affine2 then_inner(const Affine2& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
  [[nodiscard]] constexpr float determinant() const { return a * d - b * c; }
  // The inverse map; a collapsed map (a zero scale) has none and gives false.
  [[nodiscard]] bool invert(Affine2& out) const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    return true;
  }
  // Translation, then z rotation in degrees, then scale (the node's own transform, in that order).
  [[nodiscard]] static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
    const float r = degrees * 3.14159265358979323846f / 180.0f;
    const float co = std::cos(r), si = std::sin(r);
    return {co * s.x, si * s.x, -si * s.y, co * s.y, t.x, t.y};
  }
};

}  // namespace eng
