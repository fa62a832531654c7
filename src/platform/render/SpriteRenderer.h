// Draws one sprite at its node, tinted by a colour, optionally mirrored.
#pragma once
#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace eng {

// Holds what to draw, while the node supplies where; setters only store values, which take effect
// at the next emit.
class SpriteRenderer : public Renderer {
 public:
  [[nodiscard]] const AssetPtr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(AssetPtr<Sprite> sprite) { sprite_ = std::move(sprite); }
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  [[nodiscard]] float alpha() const { return color_.a; }
  // Leaves the tint's r, g and b alone; a later set_color replaces this alpha too.
  void set_alpha(float alpha) { color_.a = alpha; }

  void emit(DrawEmitter& out) const override;

  // While this is empty, emit draws nothing.
  AssetPtr<Sprite> sprite_;
  Color color_{};
  bool flip_x_ = false;
  bool flip_y_ = false;
};

}  // namespace eng
