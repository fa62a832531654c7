// An orthographic 2D camera: the half-height of the view in world units, the aspect from the screen.
#pragma once
#include "platform/core/Component.h"

namespace eng {

class Camera : public Component {
 public:
  [[nodiscard]] float orthographic_size() const { return orthographic_size_; }
  void set_orthographic_size(float size) { orthographic_size_ = size; }
  // Width over height of the screen this camera draws to.
  [[nodiscard]] float aspect() const;

  float orthographic_size_ = 5.0f;
  int depth_ = 0;
};

}  // namespace eng
