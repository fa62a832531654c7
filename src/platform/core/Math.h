// Small value types of the 2D engine: vectors, colours, rectangles.
#pragma once
#include <cmath>

namespace eng {

// Equality compares the floats exactly, so two results that differ only by rounding are unequal.
struct Vec2 {
  float x = 0, y = 0;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr bool operator==(Vec3, Vec3) = default;
  static constexpr Vec3 one() { return {1, 1, 1}; }
};

// A default colour is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(Color, Color) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] constexpr bool contains(Vec2 p) const {
    // All four edges count as inside: with x = 0 and width = 10, both 0 and 10 match, so
    // rectangles that share an edge both contain a point on it. A negative width or height
    // contains nothing.
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// Linear interpolation with the factor clamped to 0..1.
constexpr float lerp_clamped(float a, float b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  // The clamp above rules out extrapolation: from 10 to 20, a factor of 1.5 gives 20, not 25.
  return a + (b - a) * t;
}

}  // namespace eng
