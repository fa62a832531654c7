// A sprite asset: a picture of a size in pixels, drawn from vector shapes or a PNG image.
#pragma once
#include <string_view>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"

namespace eng {

struct Sprite : Asset {
  static constexpr std::string_view kAssetKind = "sprite";
  Vec2 size{100, 100};            // pixels
  float pixels_per_unit = 100.0f;  // world units = pixels / pixels_per_unit
};

}  // namespace eng
