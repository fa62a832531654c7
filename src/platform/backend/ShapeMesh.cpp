/*
 * Turns sprite shapes into coloured triangles gathered in one Mesh. outline_sprite flattens each
 * shape to a closed ring of points and triangulates it; append_outline maps such a ring to the
 * output and adds a fading rim, while append_quad adds textured quads to the same lists. Appending
 * leaves earlier vertices in place, so stored indices stay valid. clip_to_convex then works on the
 * tail of the index list, so a caller notes the index count before appending what is to be
 * clipped.
 */
#include "platform/backend/ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Clamps before scaling, so a product above 1 saturates: 1.2 gives 255, and 0.5 gives 127.5,
// rounded to 128.
std::uint8_t to_byte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 v) { return std::sqrt(dot(v, v)); }

// Shoelace sum, the last point joined back to the first. With y down, a positive result means
// clockwise on screen: (0,0), (2,0), (2,2), (0,2) gives +4. Callers use the sign as the winding.
float signed_area(const std::vector<Vec2>& p) {
  float a = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}

void add_arc(std::vector<Vec2>& out, Vec2 centre, Vec2 radius, float from, float to, int segments) {
  for (int i = 0; i <= segments; ++i) {
    const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({centre.x + radius.x * std::cos(t), centre.y + radius.y * std::sin(t)});
  }
}

// Segments for an arc of this radius (sprite pixels) and sweep: about one per 5 pixels of arc.
// Sprites are authored for the 1080-wide design and drawn at about half that in the default
// window, so a facet spans 2 to 3 screen pixels and the soft rim hides it.
int arc_segments(float radius, float sweep) {
  // A quarter circle of radius 20 is 31.4 long: 6.28 rounds up to 7 segments. The lower bound also
  // keeps add_arc from dividing by zero.
  const int n = static_cast<int>(std::ceil(radius * sweep / 5.0f));
  return std::clamp(n, 3, 64);
}

std::vector<int> fan(std::size_t n) {
  std::vector<int> t;
  for (std::size_t i = 1; i + 1 < n; ++i) t.insert(t.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  return t;
}

// Needs a, b, c in positive winding, which ear_clip's convexity test ensures. A point on an edge
// counts as inside, so an outline touching the candidate ear blocks it.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a simple polygon of either winding.
std::vector<int> ear_clip(const std::vector<Vec2>& points) {
  std::vector<int> left(points.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
  if (signed_area(points) < 0) std::reverse(left.begin(), left.end());
  std::vector<int> tris;
  // Bounds the search: with no ear left, i would otherwise circle for ever.
  std::size_t guard = left.size() * left.size() + 8;
  std::size_t i = 0;
  while (left.size() > 3 && guard-- > 0) {
    const std::size_t n = left.size();
    const int ia = left[(i + n - 1) % n], ib = left[i % n], ic = left[(i + 1) % n];
    const Vec2 a = points[ia], b = points[ib], c = points[ic];
    bool ear = cross(b - a, c - b) > 0;
    for (std::size_t k = 0; ear && k < n; ++k) {
      const int j = left[k];
      if (j != ia && j != ib && j != ic && inside_triangle(points[j], a, b, c)) ear = false;
    }
    if (ear) {
      tris.insert(tris.end(), {ia, ib, ic});
      // Removing a corner changes the angles at its neighbours, so one rejected earlier may be an
      // ear next time round.
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i % n));
    } else {
      ++i;
    }
  }
  // A self-crossing outline leaves a rest no ear can take: fill it as a fan rather than drop it.
  for (std::size_t k = 1; k + 1 < left.size(); ++k) tris.insert(tris.end(), {left[0], left[k], left[k + 1]});
  return tris;
}

MeshVertex mix(const MeshVertex& a, const MeshVertex& b, float t) {
  auto lerp8 = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(
        std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
  };
  return {a.position + (b.position - a.position) * t,
          {lerp8(a.color.r, b.color.r), lerp8(a.color.g, b.color.g), lerp8(a.color.b, b.color.b),
           lerp8(a.color.a, b.color.a)},
          a.uv + (b.uv - a.uv) * t};
}

}  // namespace

Rgba8 to_rgba8(Color color, Color tint, float alpha) {
  return {to_byte(color.r * tint.r), to_byte(color.g * tint.g), to_byte(color.b * tint.b),
          to_byte(color.a * tint.a * alpha)};
}

std::vector<ShapeOutline> outline_sprite(const Sprite& sprite) {
  std::vector<ShapeOutline> out;
  out.reserve(sprite.shapes.size());
  for (const SpriteShape& s : sprite.shapes) {
    ShapeOutline o;
    o.color = s.color;
    const Rect& r = s.rect;
    switch (s.kind) {
      case SpriteShape::Kind::Rect:
        o.points = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        o.straight_rect = true;
        break;
      case SpriteShape::Kind::RoundedRect: {
        // A corner takes at most half of the shorter side: 100 x 20 with radius 30 gets radius 10.
        const float rad = std::min({s.radius, r.width * 0.5f, r.height * 0.5f});
        if (rad <= 0.01f) {
          o.points = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
          o.straight_rect = true;
          break;
        }
        // Radius 10 gives 15.7 / 5, rounded up to 4 segments, so 5 points per corner. The straight
        // sides are simply the steps from one arc's end to the next arc's start.
        const int n = arc_segments(rad, kPi / 2);
        // y is down: angle 0 points right, pi/2 points down.
        add_arc(o.points, {r.x + r.width - rad, r.y + rad}, {rad, rad}, -kPi / 2, 0, n);
        add_arc(o.points, {r.x + r.width - rad, r.y + r.height - rad}, {rad, rad}, 0, kPi / 2, n);
        add_arc(o.points, {r.x + rad, r.y + r.height - rad}, {rad, rad}, kPi / 2, kPi, n);
        add_arc(o.points, {r.x + rad, r.y + rad}, {rad, rad}, kPi, 1.5f * kPi, n);
        break;
      }
      case SpriteShape::Kind::Ellipse: {
        const Vec2 rad{r.width * 0.5f, r.height * 0.5f};
        const int n = std::clamp(arc_segments(std::max(rad.x, rad.y), 2 * kPi), 12, 128);
        add_arc(o.points, {r.x + rad.x, r.y + rad.y}, rad, 0, 2 * kPi, n);
        o.points.pop_back();  // the last point closes onto the first
        break;
      }
      case SpriteShape::Kind::Polygon: o.points = s.points; break;
    }
    // Shapes without area are left out, so the result may be shorter than sprite.shapes and
    // positions need not match.
    if (o.points.size() < 3 || std::fabs(signed_area(o.points)) < 1e-6f) continue;
    // A fan fills only convex rings correctly; polygons may be concave, the other kinds are not.
    o.triangles = s.kind == SpriteShape::Kind::Polygon ? ear_clip(o.points) : fan(o.points.size());
    out.push_back(std::move(o));
  }
  return out;
}

void append_outline(Mesh& mesh, const ShapeOutline& outline, const Affine2& to_output, Color tint, float feather) {
  const std::size_t n = outline.points.size();
  if (n < 3) return;
  const Rgba8 solid = to_rgba8(outline.color, tint);
  if (solid.a == 0) return;
  if (outline.straight_rect && std::fabs(to_output.b) < 1e-4f && std::fabs(to_output.c) < 1e-4f) feather = 0;
  // Keeps the fill's colour and drops only alpha, so the rim fades without shifting towards black.
  Rgba8 clear = solid;
  clear.a = 0;

  const int base = static_cast<int>(mesh.vertices.size());
  // Inner ring first (the fill), then the outer ring of the rim.
  mesh.vertices.resize(mesh.vertices.size() + 2 * n);
  // Taken after the resize, which may move the storage; nothing below grows the vertex list again.
  MeshVertex* inner = mesh.vertices.data() + base;
  MeshVertex* outer = inner + n;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  float area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    inner[i].position = to_output.apply(outline.points[i]);
    lo = {std::min(lo.x, inner[i].position.x), std::min(lo.y, inner[i].position.y)};
    hi = {std::max(hi.x, inner[i].position.x), std::max(hi.y, inner[i].position.y)};
  }
  for (std::size_t i = 0; i < n; ++i) area += cross(inner[i].position, inner[(i + 1) % n].position);
  // Winding is measured on the mapped points because a mirroring transform reverses it; the sign
  // turns the normals outward either way.
  const float outward = area >= 0 ? 1.0f : -1.0f;
  // A shape a few pixels across keeps its full size inside the rim; a larger one straddles its
  // true edge, half in and half out, so it neither grows nor shrinks.
  const bool straddle = std::min(hi.x - lo.x, hi.y - lo.y) > 4 * feather;
  // With feather 1, a shape 10 pixels across gets 0.5 in and 0.5 out; one 3 pixels across gets 0
  // and 1.
  const float in_part = straddle ? 0.5f * feather : 0.0f;
  const float out_part = feather - in_part;

  auto edge_normal = [&](std::size_t a, std::size_t b) {
    const Vec2 e = inner[b].position - inner[a].position;
    const float len = length(e);
    if (len < 1e-6f) return Vec2{};
    return Vec2{e.y / len * outward, -e.x / len * outward};
  };
  // Normals of the original positions, before any inset moves them.
  std::vector<Vec2>& offsets = mesh.scratch_offsets;
  offsets.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 n0 = edge_normal((i + n - 1) % n, i), n1 = edge_normal(i, (i + 1) % n);
    Vec2 m = n0 + n1;
    const float len = length(m);
    if (len < 1e-6f) {
      offsets[i] = n1;
      continue;
    }
    m = m * (1.0f / len);
    // Dividing by the cosine between miter and edge normal moves both edges by the full width: at
    // a right angle c is 0.707 and the offset 1.414 long.
    const float c = std::max(dot(m, n1), 0.5f);  // a sharp corner's miter is capped at twice the width
    offsets[i] = m * (1.0f / c);
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Copied because inner[i] is overwritten before outer[i] is worked out from the same point.
    const Vec2 p = inner[i].position;
    inner[i] = {p - offsets[i] * in_part, solid, {}};
    outer[i] = {p + offsets[i] * out_part, clear, {}};
  }
  // The outline's triangles count from 0; base moves them onto the inner ring, and only the rim
  // uses the outer one.
  for (int t : outline.triangles) mesh.indices.push_back(base + t);
  if (feather <= 0) return;
  for (std::size_t i = 0; i < n; ++i) {
    const int a = base + static_cast<int>(i), b = base + static_cast<int>((i + 1) % n);
    const int oa = a + static_cast<int>(n), ob = b + static_cast<int>(n);
    mesh.indices.insert(mesh.indices.end(), {a, b, ob, a, ob, oa});
  }
}

void append_quad(Mesh& mesh, const Vec2 (&corners)[4], Rgba8 color) {
  const int base = static_cast<int>(mesh.vertices.size());
  // Corners start at the bottom left while v grows downwards, so the first two take v = 1.
  constexpr Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({corners[i], color, uv[i]});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void append_quad(Mesh& mesh, const Vec2 (&corners)[4], Rgba8 color, const Rect& uv) {
  const int base = static_cast<int>(mesh.vertices.size());
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  const Vec2 at[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({corners[i], color, at[i]});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Cuts each triangle by one polygon edge after another, keeping the inner side each time; the
// convex rest is refilled as a fan of new vertices. The old vertices stay in the mesh, so
// triangles before first_index that use them are not disturbed.
void clip_to_convex(Mesh& mesh, std::size_t first_index, const std::vector<Vec2>& convex) {
  if (convex.size() < 3) {
    mesh.indices.resize(first_index);
    return;
  }
  const float winding = signed_area(convex) >= 0 ? 1.0f : -1.0f;
  std::vector<int>& kept = mesh.scratch_indices;
  std::vector<MeshVertex>& poly = mesh.scratch_a;
  std::vector<MeshVertex>& next = mesh.scratch_b;
  kept.clear();
  for (std::size_t t = first_index; t + 2 < mesh.indices.size(); t += 3) {
    poly.assign({mesh.vertices[static_cast<std::size_t>(mesh.indices[t])],
                 mesh.vertices[static_cast<std::size_t>(mesh.indices[t + 1])],
                 mesh.vertices[static_cast<std::size_t>(mesh.indices[t + 2])]});
    for (std::size_t e = 0; e < convex.size() && !poly.empty(); ++e) {
      const Vec2 a = convex[e], b = convex[(e + 1) % convex.size()];
      auto side = [&](const MeshVertex& v) { return cross(b - a, v.position - a) * winding; };
      next.clear();
      for (std::size_t i = 0; i < poly.size(); ++i) {
        const MeshVertex& p = poly[i];
        const MeshVertex& q = poly[(i + 1) % poly.size()];
        const float sp = side(p), sq = side(q);
        if (sp >= 0) next.push_back(p);
        // The signs differ here, so sp - sq is never zero. With sp = 3 and sq = -1 the cut lies at
        // t = 0.75 from p to q.
        if ((sp >= 0) != (sq >= 0)) next.push_back(mix(p, q, sp / (sp - sq)));
      }
      poly.swap(next);
    }
    if (poly.size() < 3) continue;
    const int base = static_cast<int>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), poly.begin(), poly.end());
    for (std::size_t i = 1; i + 1 < poly.size(); ++i)
      kept.insert(kept.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i + 1)});
  }
  // Replaced only now, because the loop above still reads the old indices.
  mesh.indices.resize(first_index);
  mesh.indices.insert(mesh.indices.end(), kept.begin(), kept.end());
}

}  // namespace eng
