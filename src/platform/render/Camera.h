// An orthographic 2D camera: the half-height of the view in world units, the aspect from the screen.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Camera : public Component {
 public:
  [[nodiscard]] float orthographic_size() const { return orthographic_size_; }
  void set_orthographic_size(float size) { orthographic_size_ = size; }
  // Width over height of the screen this camera draws to.
  [[nodiscard]] float aspect() const;
  // The world rectangle the camera sees (ignoring its rotation).
  [[nodiscard]] Rect view_rect() const;
  // A screen pixel (origin top-left, y down) to the world point under it, and back.
  [[nodiscard]] Vec2 screen_to_world(Vec2 pixel) const;
  [[nodiscard]] Vec2 world_to_screen(Vec2 world) const;

  float orthographic_size_ = 5.0f;
  int depth_ = 0;
  Color background_color_{0, 0, 0, 1};
};

}  // namespace eng
