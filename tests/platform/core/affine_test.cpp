/*
 * Checks the 2D affine map by itself, then through the two subsystems that place things with it.
 * The first tests pin down the conventions: angles in degrees counter-clockwise, scale before
 * rotation before translation, and the right-hand factor of a product applied first. The last test
 * turns a sprite and a UI bar by the same 90 degrees and requires both to point up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Affine.h"
#include "platform/core/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace {

using eng::Affine2;
using eng::Vec2;

// The tolerance absorbs float trigonometry, where the cosine of 90 degrees does not come out as
// exactly zero.
void expect_point(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST(Affine2, RotatesCounterClockwiseAfterScalingThenTranslates) {
  const Affine2 m = Affine2::trs({10, 20}, 90, {2, 3});
  expect_point(m.apply({1, 0}), {10, 22}, "x axis: scaled by 2, turned onto +y");
  expect_point(m.apply({0, 1}), {7, 20}, "y axis: scaled by 3, turned onto -x");
}

TEST(Affine2, ProductAppliesTheRightHandMapFirst) {
  const Affine2 turn = Affine2::trs({0, 0}, 90, {1, 1});
  const Affine2 move = Affine2::translation({5, 0});
  expect_point((turn * move).apply({0, 0}), {0, 5}, "moved, then turned");
  expect_point((move * turn).apply({1, 0}), {5, 1}, "turned, then moved");
}

TEST(Affine2, InverseUndoesTheMapAndACollapsedMapHasNone) {
  const Affine2 m = Affine2::trs({3, -4}, 30, {2, 0.5f});
  const auto inv = m.inverse();
  ASSERT_TRUE(inv.has_value());
  expect_point(inv->apply(m.apply({7, 9})), {7, 9}, "round trip");
  // A zero x scale flattens the plane onto a line, so no map can bring the points back.
  EXPECT_FALSE(Affine2::trs({1, 1}, 45, {0, 1}).inverse().has_value());
}

// The UI and the draw list once had an affine type each under the same name with transposed
// meanings; a program using both got one copy and turned rotated things the wrong way in one of them.
TEST(Affine2, TheUiAndTheDrawListTurnARotatedNodeTheSameWay) {
  eng::World world;
  world.service<eng::Screen>() = {1080, 2280};

  eng::Node& sprite_node = world.create_node("Sprite");
  sprite_node.transform().set_local_rotation({0, 0, 90});
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->size = {200, 100};
  sprite->pivot = {0, 0};
  sprite_node.add_component<eng::SpriteRenderer>().set_sprite(sprite);
  eng::DrawList list;
  eng::build_draw_list(world, list);
  ASSERT_EQ(list.quads().size(), 1u);
  // With the pivot at its bottom-left, the sprite has this corner 200 pixels to the right, which
  // is 2 world units; the quarter turn carries (2, 0) to (0, 2).
  expect_point(list.quads()[0].corners[1], {0, 2}, "the sprite's bottom-right corner turns up");

  eng::Node& canvas = world.create_node("UI");
  canvas.add_component<eng::RectTransform>();
  canvas.add_component<eng::Canvas>();
  canvas.add_component<eng::CanvasScaler>();
  eng::Node& bar = canvas.create_child("Bar");
  auto& rt = bar.add_component<eng::RectTransform>();
  // Anchored at the screen centre with its pivot on the left edge, the bar would reach 400 to the
  // right unrotated. Turned, it covers 400 upwards, so a point 300 above the centre is inside and
  // one 300 below is not.
  rt.anchor_min_ = rt.anchor_max_ = {0.5f, 0.5f};
  rt.pivot_ = {0, 0.5f};
  rt.size_delta_ = {400, 20};
  bar.transform().set_local_rotation({0, 0, 90});
  const eng::UiFrame frame = eng::resolve_frame(bar);
  const Vec2 centre{540, 1140};
  EXPECT_TRUE(frame.contains_canvas_point(centre + Vec2{0, 300})) << "the bar turns up from its pivot";
  EXPECT_FALSE(frame.contains_canvas_point(centre - Vec2{0, 300}));
}

}  // namespace
