/*
 * Converts between screen pixels and world points through the rectangle the camera sees. Both
 * conversions take that rectangle from view_rect(), which builds it afresh from the node's
 * position, the half-height and the current Screen, so a moved camera or resized screen counts at
 * the next call.
 */
#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/Screen.h"

namespace eng {

float Camera::aspect() const { return world().service<Screen>().aspect(); }

Rect Camera::view_rect() const {
  const Vec3 p = node().transform().position();
  // With the default size 5 on a 1080 by 2280 screen, h is 10 and w about 4.74.
  const float h = orthographic_size_ * 2, w = h * aspect();
  return {p.x - w / 2, p.y - h / 2, w, h};
}

Vec2 Camera::screen_to_world(Vec2 pixel) const {
  const Screen& screen = world().service<Screen>();
  const Rect view = view_rect();
  // A screen without width or height yields fraction 0 instead of a division by zero.
  const float sx = screen.width > 0 ? pixel.x / static_cast<float>(screen.width) : 0;
  const float sy = screen.height > 0 ? pixel.y / static_cast<float>(screen.height) : 0;
  // Pixel y grows downwards and world y upwards, hence 1 - sy: pixel row 0 gives view.y +
  // view.height, the top edge.
  return {view.x + sx * view.width, view.y + (1 - sy) * view.height};
}

Vec2 Camera::world_to_screen(Vec2 p) const {
  const Screen& screen = world().service<Screen>();
  const Rect view = view_rect();
  // An empty view would divide by zero below, so it gives a default Vec2.
  if (view.width <= 0 || view.height <= 0) return {};
  return {(p.x - view.x) / view.width * static_cast<float>(screen.width),
          (1 - (p.y - view.y) / view.height) * static_cast<float>(screen.height)};
}

}  // namespace eng
