#include "platform/ui/Image.h"

#include "platform/core/Node.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void Image::set_native_size() {
  auto* rect = node().get_component<RectTransform>();
  if (!sprite_ || !rect) return;
  float reference_ppu = 100;
  for (const Node* n = &node(); n; n = n->parent())
    if (const auto* scaler = n->get_component<CanvasScaler>()) {
      reference_ppu = scaler->reference_pixels_per_unit_;
      break;
    }
  const float ppu = sprite_->pixels_per_unit > 0 ? sprite_->pixels_per_unit : 100;
  const float k = reference_ppu / ppu;
  // As the usual "native size": the upper anchor moves onto the lower one, the size is the sprite's.
  rect->set_anchors(rect->anchor_min_, rect->anchor_min_);
  rect->size_delta_ = {sprite_->size.x * k, sprite_->size.y * k};
}

}  // namespace eng
