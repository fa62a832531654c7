/*
 * Loads sprites from PNG or JSON files. A PNG gives only its pixel size, read from the header, and
 * the file's path; no pixels are decoded here. JSON is parsed, then checked strictly from the
 * sprite object down to its shapes and their colours. The first problem ends the load: it is
 * stored in the LoadError as a JSON pointer with a message, and false or null travels back up
 * through the callers.
 */
#include "platform/render/Sprite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "platform/data/Json.h"

namespace eng {
namespace {

// Returns false in every case, so a bool function can report and leave in one statement; functions
// returning a pointer write `fail(...), nullptr` instead.
bool fail(LoadError& error, const std::string& where, std::string message) {
  error.pointer = where;
  error.message = std::move(message);
  return false;
}

// Gives -1 for a character that is not a hex digit, which parse_color tests before using the
// value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts null, so the result of find() can be passed unchecked and a missing member fails like
// one of the wrong type. On failure `out` keeps its value.
bool read_number(const Value* v, float& out) {
  if (!v || !v->is_number()) return false;
  out = static_cast<float>(v->as_double());
  return true;
}

// [x, y] of numbers.
bool read_pair(const Value& v, Vec2& out) {
  // The size must be exactly two. When only the second element is bad, out.x has already been
  // overwritten.
  if (!v.is_array() || v.as_array().size() != 2) return false;
  return read_number(&v.as_array()[0], out.x) && read_number(&v.as_array()[1], out.y);
}

// Rejects members outside `allowed`, so a misspelt optional name is reported rather than silently
// ignored. Callers check that `v` is an object first, as as_object() is used without a test.
bool only_members(const Value& v, std::initializer_list<std::string_view> allowed, const std::string& where,
                  LoadError& error) {
  for (const auto& [key, value] : v.as_object()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    if (!known) return fail(error, where + "/" + json_pointer_token(key), "unknown member '" + key + "'");
  }
  return true;
}

// Fills `shape` in steps: kind, then colour, then the geometry of that kind. After a failure it
// may be partly filled; read_sprite_json then drops the whole sprite.
bool read_shape(const Value& v, const std::string& where, SpriteShape& shape, LoadError& error) {
  if (!v.is_object()) return fail(error, where, "expected a shape object, found " + std::string(v.type_name()));
  const Value* type = v.find("type");
  if (!type || !type->is_string()) return fail(error, where + "/type", "expected the shape type as a string");
  const std::string& t = type->as_string();
  if (t == "rect") {
    shape.kind = SpriteShape::Kind::Rect;
  } else if (t == "roundedRect") {
    shape.kind = SpriteShape::Kind::RoundedRect;
  } else if (t == "ellipse") {
    shape.kind = SpriteShape::Kind::Ellipse;
  } else if (t == "polygon") {
    shape.kind = SpriteShape::Kind::Polygon;
  } else {
    return fail(error, where + "/type", "unknown shape type '" + t + "' (rect, roundedRect, ellipse, polygon)");
  }
  // The list is the union over all kinds, so a rect that carries "points" passes and the member is
  // not read.
  if (!only_members(v, {"type", "color", "rect", "radius", "center", "points"}, where, error)) return false;

  const Value* color = v.find("color");
  if (!color) return fail(error, where, "a shape needs a \"color\"");
  if (!parse_color(*color, where + "/color", shape.color, error)) return false;

  // Shared by the three kinds that can be given by a box; `t` puts the actual type into the
  // message. Zero width or height is accepted, negative is not.
  auto read_rect = [&](Rect& r) {
    const Value* rv = v.find("rect");
    if (!rv) return fail(error, where, "a " + t + " needs a \"rect\": [x, y, width, height]");
    if (!rv->is_array() || rv->as_array().size() != 4)
      return fail(error, where + "/rect", "expected [x, y, width, height]");
    const auto& a = rv->as_array();
    if (!read_number(&a[0], r.x) || !read_number(&a[1], r.y) || !read_number(&a[2], r.width) ||
        !read_number(&a[3], r.height))
      return fail(error, where + "/rect", "expected four numbers");
    if (r.width < 0 || r.height < 0) return fail(error, where + "/rect", "width and height must not be negative");
    return true;
  };

  switch (shape.kind) {
    case SpriteShape::Kind::Rect: return read_rect(shape.rect);
    case SpriteShape::Kind::RoundedRect: {
      if (!read_rect(shape.rect)) return false;
      const Value* r = v.find("radius");
      // A missing radius arrives as null and fails in read_number, before the range test looks at
      // shape.radius.
      if (!read_number(r, shape.radius) || shape.radius < 0)
        return fail(error, where + "/radius", "a roundedRect needs a corner \"radius\" >= 0");
      return true;
    }
    case SpriteShape::Kind::Ellipse: {
      // When both forms are present "rect" wins, and "center" and "radius" are not looked at.
      if (v.find("rect")) return read_rect(shape.rect);
      // Or a centre and a radius (one number for a circle, [rx, ry] otherwise).
      Vec2 c, r;
      const Value* cv = v.find("center");
      const Value* rv = v.find("radius");
      if (!cv || !read_pair(*cv, c))
        return fail(error, where + "/center", "an ellipse needs a \"rect\" or a \"center\": [x, y]");
      if (rv && rv->is_number()) {
        r.x = r.y = static_cast<float>(rv->as_double());
      } else if (!rv || !read_pair(*rv, r)) {
        return fail(error, where + "/radius", "expected a radius or [rx, ry]");
      }
      if (r.x < 0 || r.y < 0) return fail(error, where + "/radius", "radii must not be negative");
      // Both forms end as a bounding box: center [10, 20] with radius 4 becomes x 6, y 16, width
      // 8, height 8.
      shape.rect = {c.x - r.x, c.y - r.y, 2 * r.x, 2 * r.y};
      return true;
    }
    case SpriteShape::Kind::Polygon: {
      const Value* pv = v.find("points");
      if (!pv || !pv->is_array()) return fail(error, where + "/points", "a polygon needs \"points\": [[x, y], ...]");
      const auto& a = pv->as_array();
      // This also guarantees that points[0] exists when the bounds are started from it.
      if (a.size() < 3) return fail(error, where + "/points", "a polygon needs at least three points");
      shape.points.resize(a.size());
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!read_pair(a[i], shape.points[i]))
          return fail(error, where + "/points/" + std::to_string(i), "expected [x, y]");
      // The bounds, for backends that rasterise into a box.
      float x0 = shape.points[0].x, y0 = shape.points[0].y, x1 = x0, y1 = y0;
      // Points (0, 0), (4, 1) and (2, 5) give the box x 0, y 0, width 4, height 5.
      for (Vec2 p : shape.points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      shape.rect = {x0, y0, x1 - x0, y1 - y0};
      return true;
    }
  }
  // Each case above returns, so this is reached only by a value outside the four kinds.
  return true;
}

}  // namespace

// Takes an array of 0..1 components or a hex string; alpha is 1 when left out. `out` is written
// only once the whole colour has proved valid.
bool parse_color(const Value& v, std::string_view pointer, Color& out, LoadError& error) {
  auto wrong = [&](std::string message) { return fail(error, std::string(pointer), std::move(message)); };
  if (v.is_array()) {
    const auto& a = v.as_array();
    if (a.size() != 3 && a.size() != 4) return wrong("expected a colour [r, g, b] or [r, g, b, a]");
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!read_number(&a[i], c[i])) return wrong("colour components must be numbers");
      if (c[i] < 0 || c[i] > 1) return wrong("colour components must lie in 0..1");
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  if (v.is_string()) {
    const std::string& s = v.as_string();
    // Length 7 or 9 means three or four complete digit pairs after the '#', so the loop below
    // never reads past the end.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // `i` steps over pairs and i / 2 is the component: "#ff8000" gives 255, 128 and 0, stored as
      // 1, about 0.502 and 0.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        // Once false, `ok` stays false, so a -1 digit never enters the arithmetic.
        ok = ok && hi >= 0 && lo >= 0;
        if (ok) c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return true;
      }
    }
    return wrong("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
  }
  return wrong("expected a colour, found " + std::string(v.type_name()));
}

// "size" and "shapes" are required, "pixelsPerUnit" and "pivot" optional. Returns null on the
// first error, so a caller never sees a half-read sprite.
std::shared_ptr<Sprite> read_sprite_json(const Value& json, LoadError& error) {
  if (!json.is_object()) return fail(error, "", "expected a sprite object"), nullptr;
  if (!only_members(json, {"size", "pixelsPerUnit", "pivot", "shapes"}, "", error)) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  const Value* size = json.find("size");
  if (!size || !read_pair(*size, sprite->size) || sprite->size.x <= 0 || sprite->size.y <= 0)
    return fail(error, "/size", "a sprite needs a \"size\": [width, height] of positive pixels"), nullptr;
  // When absent, the value a new Sprite starts with stays; when present, it must be a positive
  // number.
  if (const Value* ppu = json.find("pixelsPerUnit"))
    if (!read_number(ppu, sprite->pixels_per_unit) || sprite->pixels_per_unit <= 0)
      return fail(error, "/pixelsPerUnit", "expected a positive number"), nullptr;
  if (const Value* pivot = json.find("pivot"))
    if (!read_pair(*pivot, sprite->pivot)) return fail(error, "/pivot", "expected [x, y] (0..1)"), nullptr;
  const Value* shapes = json.find("shapes");
  if (!shapes || !shapes->is_array()) return fail(error, "/shapes", "a sprite needs a \"shapes\" list"), nullptr;
  const auto& list = shapes->as_array();
  // Sized up front so that each shape is read into its own slot, in list order. An empty list is
  // valid and gives a sprite without shapes.
  sprite->shapes.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!read_shape(list[i], "/shapes/" + std::to_string(i), sprite->shapes[i], error)) return nullptr;
  return sprite;
}

// Reads just the first 24 bytes, which hold everything needed: 8 of signature, 4 of chunk length,
// 4 of chunk type, then 4 each for width and height. The outputs are set only on success.
bool read_png_size(const std::filesystem::path& file, int& width, int& height, LoadError& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(error, "", "cannot open the file");
  // Signature, then the IHDR chunk: length, "IHDR", width and height as big-endian 32-bit.
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  // A shorter file leaves zeros in the rest of `head`, so the count is checked before any byte is
  // interpreted.
  if (in.gcount() != static_cast<std::streamsize>(head.size())) return fail(error, "", "not a PNG image (too short)");
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != kSignature[i]) return fail(error, "", "not a PNG image (bad signature)");
  // The type follows the 8 signature bytes and the 4 length bytes, hence offset 12.
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
    return fail(error, "", "not a PNG image (no IHDR chunk first)");
  // Each byte is widened to unsigned 32 bits before shifting, as a byte of 0x80 or more moved up
  // by 24 would not fit a signed int. Bytes 00 00 02 80 give 640.
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // The format allows up to 2^31-1; anything near that is a broken file for a phone game.
  if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return fail(error, "", "PNG image has an unusable size");
  // The limit of 65536 checked above means the conversion to int cannot overflow.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Only the exact extension ".png" takes the image branch; any other file is read as JSON.
std::shared_ptr<Sprite> load_sprite_file(const std::filesystem::path& file, LoadError& error) {
  if (file.extension() == ".png") {
    int w = 0, h = 0;
    if (!read_png_size(file, w, h, error)) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->size = {static_cast<float>(w), static_cast<float>(h)};
    // The path is kept so the image can be found later; pivot and pixels per unit keep their
    // initial values.
    sprite->image_file = file;
    return sprite;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(error, "", "cannot open the file"), nullptr;
  std::stringstream text;
  text << in.rdbuf();
  JsonError json_error;
  auto json = parse_json(text.str(), &json_error);
  // The text as a whole failed to parse, so the pointer stays empty and the parser's message
  // supplies the detail.
  if (!json) return fail(error, "", "invalid JSON: " + json_error.message), nullptr;
  return read_sprite_json(*json, error);
}

}  // namespace eng
