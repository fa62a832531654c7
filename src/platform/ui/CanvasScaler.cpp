/*
 * Blends the width and height ratios into one scale, giving 1 when a side is not positive, as the
 * logarithms need positive ratios.
 */
#include "platform/ui/CanvasScaler.h"

#include <cmath>

namespace eng {

float canvas_scale_factor(Vec2 screen, Vec2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  match = match < 0 ? 0 : (match > 1 ? 1 : match);
  const float log_w = std::log2(screen.x / reference.x);
  const float log_h = std::log2(screen.y / reference.y);
  // For 2160x2280 against 1080x2280 at match 0.5, logs 1 and 0 blend to 0.5: about 1.41.
  return std::exp2(log_w + (log_h - log_w) * match);
}

float CanvasScaler::scale_factor(Vec2 screen) const {
  return canvas_scale_factor(screen, reference_resolution_, match_width_or_height_);
}

}  // namespace eng
