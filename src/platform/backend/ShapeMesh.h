// Triangles for vector sprites and textured quads, in output pixels, in the vertex layout the
// window backend submits (position, 8-bit colour, texture coordinate). Pure geometry: no SDL here,
// so the tessellation is testable and costs nothing to include.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Affine.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace eng {

struct Rgba8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Same layout as SDL_Vertex (checked where it is submitted).
struct MeshVertex {
  Vec2 position;
  Rgba8 color;
  Vec2 uv;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;  // triangles
  // Working space of the builders, kept so that a steady frame allocates nothing.
  std::vector<Vec2> scratch_offsets;
  std::vector<MeshVertex> scratch_a, scratch_b;
  std::vector<int> scratch_indices;
  void clear() {
    vertices.clear();
    indices.clear();
  }
  [[nodiscard]] bool empty() const { return indices.empty(); }
};

// A colour times a tint, to 8 bits.
[[nodiscard]] Rgba8 to_rgba8(Color color, Color tint = {}, float alpha = 1.0f);

// One shape of a vector sprite as a closed outline in sprite pixels (y down), curves flattened,
// with its fill triangles (ear-clipped, so concave polygons fill right). Built once per sprite.
struct ShapeOutline {
  Color color;
  std::vector<Vec2> points;
  std::vector<int> triangles;  // indices into points
  bool straight_rect = false;  // an axis-aligned rectangle: needs no soft rim when drawn straight
};
[[nodiscard]] std::vector<ShapeOutline> outline_sprite(const Sprite& sprite);

// Appends one outline mapped by `to_output` (sprite pixels -> output pixels), tinted, with a
// feathered rim of `feather` output pixels whose alpha fades to zero: edges look smooth without
// multisampling. A straight rectangle drawn unrotated gets no rim (its edges are crisp already).
void append_outline(Mesh& mesh, const ShapeOutline& outline, const Affine2& to_output, Color tint,
                    float feather = 1.0f);

// Appends a textured quad: corners in output pixels (bottom-left, bottom-right, top-right,
// top-left of the picture), the whole texture mapped onto it.
void append_quad(Mesh& mesh, const Vec2 (&corners)[4], Rgba8 color);
// The same with a part of the texture: `uv` in 0..1, y down.
void append_quad(Mesh& mesh, const Vec2 (&corners)[4], Rgba8 color, const Rect& uv);

// Keeps only what lies inside a convex polygon (output pixels, either winding): triangles from
// `first_index` on are clipped, their vertices interpolated. Radial and linear fills use this.
void clip_to_convex(Mesh& mesh, std::size_t first_index, const std::vector<Vec2>& convex);

}  // namespace eng
