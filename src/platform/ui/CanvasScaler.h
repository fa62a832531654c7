// Scales a canvas's reference-pixel design (1080x2280 by default) to the screen, matching width,
// height or a blend of the two.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class CanvasScaler : public Component {
 public:
  [[nodiscard]] float match_width_or_height() const { return match_width_or_height_; }
  // 0 keeps the reference width on screen, 1 the reference height; values between blend the two.
  void set_match_width_or_height(float match) { match_width_or_height_ = match < 0 ? 0 : (match > 1 ? 1 : match); }
  [[nodiscard]] float reference_pixels_per_unit() const { return reference_pixels_per_unit_; }
  [[nodiscard]] Vec2 reference_resolution() const { return reference_resolution_; }

  // Screen pixels per canvas reference pixel for a screen of this size.
  [[nodiscard]] float scale_factor(Vec2 screen) const;

  Vec2 reference_resolution_{1080, 2280};
  float match_width_or_height_ = 0;
  float reference_pixels_per_unit_ = 100;
};

// Screen pixels per reference pixel: 2^lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), match),
// the blend being taken in log space so that a half match treats width and height alike.
[[nodiscard]] float canvas_scale_factor(Vec2 screen, Vec2 reference, float match);

}  // namespace eng
