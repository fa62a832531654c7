// Local position, rotation (Euler degrees) and scale of a node; world values follow the parent chain.
#pragma once
#include "platform/core/Math.h"

namespace eng {

class Node;

class Transform {
 public:
  explicit Transform(Node& owner) : owner_(owner) {}

  [[nodiscard]] Vec3 local_position() const { return position_; }
  [[nodiscard]] Vec3 local_rotation() const { return rotation_; }  // Euler degrees
  [[nodiscard]] Vec3 local_scale() const { return scale_; }
  void set_local_position(Vec3 p) { position_ = p; }
  void set_local_rotation(Vec3 euler_degrees) { rotation_ = euler_degrees; }
  void set_local_scale(Vec3 s) { scale_ = s; }

  // World values in the 2D plane: rotation about z composes, x and y Euler angles add up.
  [[nodiscard]] Vec3 position() const;
  void set_position(Vec3 world);
  [[nodiscard]] Vec3 rotation() const;
  void set_rotation(Vec3 world_euler_degrees);
  [[nodiscard]] Vec3 lossy_scale() const;
  // Maps a point from this node's local space to world space, and back.
  [[nodiscard]] Vec3 transform_point(Vec3 local) const;
  [[nodiscard]] Vec3 inverse_transform_point(Vec3 world) const;

 private:
  Node& owner_;
  Vec3 position_{};
  Vec3 rotation_{};
  Vec3 scale_ = Vec3::one();
};

}  // namespace eng
