// The authored fields every renderer shares, for registering a Renderer subclass.
#pragma once
#include "platform/data/Registry.h"
#include "platform/render/Renderer.h"

namespace eng {

template <class T>
TypeBuilder<T>& add_renderer_fields(TypeBuilder<T>& type) {
  return type.field("sortingLayer", static_cast<int T::*>(&Renderer::sorting_layer_))
      .field("sortingOrder", static_cast<int T::*>(&Renderer::sorting_order_));
}

}  // namespace eng
