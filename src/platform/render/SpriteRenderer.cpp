/*
 * Submits the set sprite at its node's world transform, or nothing without one.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/Node.h"

namespace eng {

void SpriteRenderer::emit(DrawEmitter& out) const {
  if (!sprite_) return;
  out.sprite(sprite_, node_to_world(node()), color_, flip_x_, flip_y_);
}

}  // namespace eng
