// A UI picture: a sprite tinted by a colour, optionally filled radially by an amount (0..1).
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

namespace eng {

class Image : public Component {
 public:
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  [[nodiscard]] const AssetPtr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(AssetPtr<Sprite> sprite) { sprite_ = std::move(sprite); }
  [[nodiscard]] float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount) { fill_amount_ = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }

  AssetPtr<Sprite> sprite_;
  Color color_{};
  float fill_amount_ = 1.0f;
  bool raycast_target_ = true;
};

}  // namespace eng
