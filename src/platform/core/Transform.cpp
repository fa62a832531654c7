/*
 * Converts between a node's local space and the world by walking the parent chain on every call;
 * no world value is cached, so a change in an ancestor shows at once. Going out, each level
 * applies scale, then z rotation, then translation; coming back, the steps are undone in reverse,
 * from the root down. The world setters store a local value worked out against the parent's
 * present state.
 */
#include "platform/core/Transform.h"

#include "platform/core/Node.h"

namespace eng {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Vec3 rotate_z(Vec3 v, float degrees) {
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Vec3 Transform::transform_point(Vec3 local) const {
  Vec3 p{local.x * scale_.x, local.y * scale_.y, local.z * scale_.z};
  // With scale 2, rotation 90 and position (5, 0, 0), local (1, 0, 0) becomes (2, 0, 0), then (0,
  // 2, 0), then (5, 2, 0).
  p = rotate_z(p, rotation_.z) + position_;
  if (const Node* parent = owner_.parent()) return parent->transform().transform_point(p);
  return p;
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  Vec3 p = world;
  if (const Node* parent = owner_.parent()) p = parent->transform().inverse_transform_point(world);
  p = rotate_z(p - position_, -rotation_.z);
  // A zero scale has flattened the axis, so its coordinate comes back as 0, not infinity or NaN.
  auto safe_div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safe_div(p.x, scale_.x), safe_div(p.y, scale_.y), safe_div(p.z, scale_.z)};
}

Vec3 Transform::position() const {
  if (const Node* parent = owner_.parent()) return parent->transform().transform_point(position_);
  return position_;
}

void Transform::set_position(Vec3 world) {
  if (const Node* parent = owner_.parent()) position_ = parent->transform().inverse_transform_point(world);
  else position_ = world;
}

Vec3 Transform::rotation() const {
  Vec3 r = rotation_;
  for (const Node* n = owner_.parent(); n; n = n->parent()) r = r + n->transform().rotation_;
  return r;
}

void Transform::set_rotation(Vec3 world_euler_degrees) {
  Vec3 parent_rotation{};
  if (const Node* parent = owner_.parent()) parent_rotation = parent->transform().rotation();
  rotation_ = world_euler_degrees - parent_rotation;
}

Vec3 Transform::lossy_scale() const {
  Vec3 s = scale_;
  for (const Node* n = owner_.parent(); n; n = n->parent()) {
    const Vec3 ps = n->transform().scale_;
    s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
  }
  return s;
}

}  // namespace eng
