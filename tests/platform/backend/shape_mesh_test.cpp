// Vector shapes become triangles that cover exactly the shape, with a soft rim outside; fills cut
// the triangles to a region; the frame clock paces fixed frames without fast-forwarding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/backend/FrameClock.h"
#include "platform/backend/ShapeMesh.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Area covered by the triangles from `first` on whose three corners are fully opaque (the fill).
float solid_area(const eng::Mesh& m, std::size_t first = 0) {
  float area = 0;
  for (std::size_t t = first; t + 2 < m.indices.size(); t += 3) {
    const auto& a = m.vertices[static_cast<std::size_t>(m.indices[t])];
    const auto& b = m.vertices[static_cast<std::size_t>(m.indices[t + 1])];
    const auto& c = m.vertices[static_cast<std::size_t>(m.indices[t + 2])];
    if (a.color.a < 255 || b.color.a < 255 || c.color.a < 255) continue;
    area += std::fabs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                      (c.position.x - a.position.x) * (b.position.y - a.position.y)) *
            0.5f;
  }
  return area;
}

eng::Sprite sprite_of(eng::SpriteShape shape) {
  eng::Sprite s;
  s.size = {200, 200};
  s.shapes.push_back(std::move(shape));
  return s;
}

TEST(ShapeMesh, FillCoversTheShapeAreaWhateverItsKind) {
  using Kind = eng::SpriteShape::Kind;
  struct Case {
    const char* name;
    eng::SpriteShape shape;
    float area;
    float perimeter;
  };
  eng::SpriteShape rect{Kind::Rect, {1, 0, 0, 1}, {10, 20, 100, 50}, 0, {}};
  eng::SpriteShape rounded{Kind::RoundedRect, {1, 1, 1, 1}, {0, 0, 100, 60}, 20, {}};
  eng::SpriteShape ellipse{Kind::Ellipse, {1, 1, 1, 1}, {0, 0, 120, 80}, 0, {}};
  // An L: concave, so a fan from one corner would cover the notch.
  eng::SpriteShape ell{
      Kind::Polygon, {1, 1, 1, 1}, {}, 0, {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}};
  const Case cases[] = {
      {"rect", rect, 5000, 300},
      {"rounded rect", rounded, 100 * 60 - (4 - kPi) * 20 * 20, 320 - (8 - 2 * kPi) * 20},
      {"ellipse", ellipse, kPi * 60 * 40, 2 * kPi * 51},
      {"concave polygon", ell, 100 * 40 + 40 * 60, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outlines = eng::outline_sprite(sprite_of(c.shape));
    ASSERT_EQ(outlines.size(), 1u);
    eng::Mesh mesh;
    // Rotated a little, so every shape gets its soft rim.
    eng::append_outline(mesh, outlines[0], eng::Affine2::trs({300, 300}, 10, {1, 1}), {});
    // The fill stops half the rim inside the true edge: the area less a half-pixel band.
    EXPECT_NEAR(solid_area(mesh), c.area - 0.5f * c.perimeter, 0.1f * c.perimeter);
    bool rim = false;
    for (const auto& v : mesh.vertices) rim |= v.color.a == 0;
    EXPECT_TRUE(rim) << "a soft rim fades out around the shape";
  }
}

TEST(ShapeMesh, StraightRectangleDrawnUnrotatedHasNoRimAndCrispEdges) {
  const auto outlines =
      eng::outline_sprite(sprite_of({eng::SpriteShape::Kind::Rect, {1, 1, 1, 1}, {0, 0, 10, 10}, 0, {}}));
  eng::Mesh mesh;
  eng::append_outline(mesh, outlines[0], eng::Affine2{2, 0, 0, 2, 5, 5}, {});
  EXPECT_EQ(mesh.indices.size(), 6u);
  EXPECT_FLOAT_EQ(solid_area(mesh), 400);
}

TEST(ShapeMesh, ClipToConvexKeepsOnlyTheRegion) {
  eng::Mesh mesh;
  const eng::Vec2 square[4] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}};
  eng::append_quad(mesh, square, {255, 255, 255, 255});
  // The left half, then a wedge (a quarter of the square around its middle).
  eng::clip_to_convex(mesh, 0, {{0, 0}, {50, 0}, {50, 100}, {0, 100}});
  EXPECT_NEAR(solid_area(mesh), 5000, 1);
  eng::clip_to_convex(mesh, 0, {{50, 50}, {50, -1000}, {-1000, -1000}, {-1000, 50}});
  EXPECT_NEAR(solid_area(mesh), 2500, 1);
  // The texture follows the cut: a vertex at (50, 50) samples the middle of the picture.
  for (const auto& v : mesh.vertices)
    if (std::fabs(v.position.x - 50) < 1e-3f && std::fabs(v.position.y - 50) < 1e-3f) {
      EXPECT_NEAR(v.uv.x, 0.5f, 1e-4f);
      EXPECT_NEAR(v.uv.y, 0.5f, 1e-4f);
    }
  eng::clip_to_convex(mesh, 0, {{500, 500}, {600, 500}, {600, 600}});
  EXPECT_TRUE(mesh.empty()) << "nothing of it lies in a region elsewhere";
}

TEST(FrameClock, PacesSixtyFramesASecondWithoutFastForwardAfterAStall) {
  eng::FrameClock clock;
  int frames = 0;
  // A 60 Hz display whose intervals jitter between 16.5 and 16.8 ms.
  for (int i = 0; i < 60; ++i) frames += clock.advance(i % 2 ? 0.0165 : 0.0168);
  EXPECT_NEAR(frames, 60, 1);
  // A two-second stall: a few catch-up frames, not 120.
  EXPECT_EQ(clock.advance(2.0), 4);
  EXPECT_EQ(clock.stalls(), 1);
  EXPECT_EQ(clock.advance(1.0 / 60.0), 1) << "after a stall the pace is normal again";
  // A clock that went backwards or is not a number adds nothing.
  EXPECT_EQ(clock.advance(-1), 0);
  EXPECT_EQ(clock.advance(std::numeric_limits<double>::quiet_NaN()), 0);
  // A 144 Hz display: most refreshes run no frame, none runs two.
  int most = 0;
  frames = 0;
  for (int i = 0; i < 144; ++i) {
    const int n = clock.advance(1.0 / 144.0);
    most = std::max(most, n);
    frames += n;
  }
  EXPECT_EQ(most, 1);
  EXPECT_NEAR(frames, 60, 1);
}

}  // namespace
