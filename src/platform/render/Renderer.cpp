/*
 * Calls attach_render for the world before the on_awake hook runs.
 */
#include "platform/render/Renderer.h"

namespace eng {

void Renderer::awake() {
  attach_render(world());
  on_awake();
}

}  // namespace eng
