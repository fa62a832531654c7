// Where the device screen sits in a window or image of another size: scaled uniformly to fit,
// centred, the rest left as bars (the design's aspect is kept, nothing is cropped).
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace eng {

struct Letterbox {
  float scale = 1;    // output pixels per screen pixel
  Vec2 offset{};      // output pixel of the screen's top-left corner
  Vec2 screen{1, 1};  // the screen's size in its own pixels

  // `screen` fitted into `output` (both in pixels, y down).
  [[nodiscard]] static Letterbox fit(Vec2 screen, Vec2 output) {
    Letterbox l;
    l.screen = screen;
    if (screen.x <= 0 || screen.y <= 0) return l;
    l.scale = std::max(1e-6f, std::min(output.x / screen.x, output.y / screen.y));
    // Whole pixels, so the picture does not shimmer by half a pixel as the window is resized.
    l.offset = {std::floor((output.x - screen.x * l.scale) * 0.5f), std::floor((output.y - screen.y * l.scale) * 0.5f)};
    return l;
  }
  [[nodiscard]] Vec2 to_output(Vec2 screen_px) const { return offset + screen_px * scale; }
  [[nodiscard]] Vec2 to_screen(Vec2 output_px) const { return (output_px - offset) * (1.0f / scale); }
  // The screen's area in output pixels.
  [[nodiscard]] Rect output_rect() const { return {offset.x, offset.y, screen.x * scale, screen.y * scale}; }
  [[nodiscard]] bool covers(Vec2 output_px) const { return output_rect().contains(output_px); }
};

}  // namespace eng
