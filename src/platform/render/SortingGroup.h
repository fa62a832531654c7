// Draws every renderer below its node as one block, placed among the others by its own layer and
// order; inside the block renderers sort by their own keys.
#pragma once
#include "platform/core/Component.h"

namespace eng {

class SortingGroup : public Component {
 public:
  [[nodiscard]] int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }

  int sorting_layer_ = 0;
  int sorting_order_ = 0;
};

}  // namespace eng
