// Base of components that put quads into the draw list (sprite renderers, skeletons), with the
// sorting layer and order that place them among the others.
#pragma once
#include "platform/core/Component.h"
#include "platform/render/DrawList.h"

namespace eng {

class Renderer : public Component {
 public:
  [[nodiscard]] int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }
  [[nodiscard]] int sorting_layer() const { return sorting_layer_; }
  void set_sorting_layer(int layer) { sorting_layer_ = layer; }

  // Adds this renderer's quads, in back-to-front order among themselves.
  virtual void emit(DrawEmitter& out) const = 0;

  int sorting_layer_ = 0;  // layers draw in increasing order, before orders are compared
  int sorting_order_ = 0;
};

}  // namespace eng
