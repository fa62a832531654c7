// A UI picture: a sprite tinted by a colour, optionally filled radially by an amount (0..1).
#pragma once
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/data/FieldCodec.h"
#include "platform/render/Sprite.h"

namespace eng {

// Simple draws the whole sprite; Filled draws the part given by fill method and amount.
enum class ImageType : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

template <>
struct EnumNames<ImageType> {
  static constexpr std::string_view names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};

class Image : public Component {
 public:
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  [[nodiscard]] const AssetPtr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(AssetPtr<Sprite> sprite) { sprite_ = std::move(sprite); }
  [[nodiscard]] float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount) { fill_amount_ = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
  // Alpha of the colour alone (group alphas not included).
  [[nodiscard]] float alpha() const { return color_.a; }
  void set_alpha(float alpha) { color_.a = alpha; }

  // Sizes the node's rectangle to the sprite's pixels at the canvas's reference pixels per unit
  // (sprite pixels x reference ppu / sprite ppu). Without a sprite or a RectTransform: nothing.
  void set_native_size();
  // The picture drawn: the whole sprite, or for Filled images the shown fraction (0..1).
  [[nodiscard]] float shown_fraction() const { return image_type_ == ImageType::Filled ? fill_amount_ : 1.0f; }

  AssetPtr<Sprite> sprite_;
  Color color_{};
  float fill_amount_ = 1.0f;
  bool raycast_target_ = true;
  ImageType image_type_ = ImageType::Simple;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;  // Radial360: 0 bottom, 1 right, 2 top, 3 left
  bool fill_clockwise_ = true;
  bool preserve_aspect_ = false;
};

}  // namespace eng
