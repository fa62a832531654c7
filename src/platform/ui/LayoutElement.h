// Sizes a layout group gives a child: minimum, preferred and share of the spare space (-1: unset).
#pragma once
#include "platform/core/Component.h"

namespace eng {

class LayoutElement : public Component {
 public:
  float min_width_ = -1, min_height_ = -1;
  float preferred_width_ = -1, preferred_height_ = -1;
  float flexible_width_ = -1, flexible_height_ = -1;
  // Layout groups leave an ignored element where it is.
  bool ignore_layout_ = false;
};

}  // namespace eng
