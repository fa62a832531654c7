// A sprite asset: a picture of a size in pixels, drawn from vector shapes or a PNG image.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/LoadError.h"

namespace eng {

// One filled shape of a vector sprite, in sprite pixels: origin at the top-left, y down (as the
// picture is drawn), so shape files read like any drawing program's coordinates.
struct SpriteShape {
  enum class Kind : unsigned char { Rect, RoundedRect, Ellipse, Polygon };
  Kind kind = Kind::Rect;
  Color color{};
  Rect rect{};               // Rect, RoundedRect; the bounds of an Ellipse
  float radius = 0;          // corner radius of a RoundedRect
  std::vector<Vec2> points;  // Polygon, at least three
};

struct Sprite : Asset {
  static constexpr std::string_view kAssetKind = "sprite";
  Vec2 size{100, 100};               // pixels
  float pixels_per_unit = 100.0f;    // world units = pixels / pixels_per_unit
  Vec2 pivot{0.5f, 0.5f};            // the point placed at the owner's origin, 0..1 from the bottom-left
  std::vector<SpriteShape> shapes;   // a vector sprite, drawn in order
  std::filesystem::path image_file;  // a PNG sprite: its file (pixels are decoded by the window backend)

  [[nodiscard]] bool is_image() const { return !image_file.empty(); }
  // Size in world units.
  [[nodiscard]] Vec2 world_size() const {
    const float ppu = pixels_per_unit > 0 ? pixels_per_unit : 1.0f;
    return {size.x / ppu, size.y / ppu};
  }
};

// The readers below fill the place inside the file (`pointer`) and the `message` of the first
// problem found; `error.file` is the caller's, who knows the file by the name it reports.

// Reads a colour at `pointer`: [r,g,b(,a)] in 0..1, or "#rrggbb(aa)". False (and `error` set) when
// it is neither.
bool parse_color(const Value& v, std::string_view pointer, Color& out, LoadError& error);

// Builds a vector sprite from its parsed JSON; nullptr (and `error` set) on failure.
std::shared_ptr<Sprite> read_sprite_json(const Value& json, LoadError& error);

// Reads the pixel size of a PNG from its header; false (and `error` set) when it is not a PNG.
bool read_png_size(const std::filesystem::path& file, int& width, int& height, LoadError& error);

// Loads a sprite from a .json shape file or a .png image; nullptr (and `error` set) on failure.
std::shared_ptr<Sprite> load_sprite_file(const std::filesystem::path& file, LoadError& error);

}  // namespace eng
