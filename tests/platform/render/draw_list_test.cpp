/*
 * Builds node trees, turns them into a draw list and checks the order, corners and cameras that
 * come out, without drawing anything. Most tests put a number in each sprite's red channel and
 * read the sequence back from the quads, so an expected vector lists sprites from first drawn to
 * last. Most build the list directly; the test of frames steps the world and takes the list the
 * world keeps. The camera test needs no sprites and works from the screen size and the node
 * position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"

namespace {

using eng::Node;
using eng::SpriteRenderer;
using eng::World;

// A sprite whose red channel names it, so the draw order reads back as a list of names.
eng::AssetPtr<eng::Sprite> square(float w = 100, float h = 100) {
  auto s = std::make_shared<eng::Sprite>();
  s->size = {w, h};
  return s;
}

// Red carries the id, so it must be a small whole number that a float holds exactly and the cast
// in drawn() restores.
SpriteRenderer& add_sprite(Node& node, int id, int order = 0) {
  auto& r = node.add_component<SpriteRenderer>();
  r.set_sprite(square());
  r.color_ = {static_cast<float>(id), 1, 1, 1};
  r.sorting_order_ = order;
  return r;
}

std::vector<int> drawn(World& world) {
  eng::DrawList list;
  eng::build_draw_list(world, list);
  std::vector<int> ids;
  for (const auto& q : list.quads()) ids.push_back(static_cast<int>(q.color.r));
  return ids;
}

TEST(DrawList, SortsByOrderAndKeepsTreeOrderForTies) {
  World world;
  Node& root = world.create_node("Root");
  add_sprite(root.create_child("A"), 1, 2);
  add_sprite(root.create_child("B"), 2, 0);
  add_sprite(root.create_child("C"), 3, 0);
  add_sprite(root.create_child("D"), 4, -1);
  add_sprite(root.create_child("E"), 5, 0).sorting_layer_ = -1;  // a lower layer beats any order
  // Sprite 5 leads by its layer; then come order -1, the two zeros in tree order, and order 2.
  EXPECT_EQ(drawn(world), (std::vector<int>{5, 4, 2, 3, 1}));
}

TEST(DrawList, SortingGroupDrawsItsSubtreeAsOneBlock) {
  World world;
  Node& root = world.create_node("Root");
  Node& group = root.create_child("Group");
  group.add_component<eng::SortingGroup>().sorting_order_ = 5;
  add_sprite(group.create_child("Inner"), 1, 100);
  add_sprite(group.create_child("InnerLow"), 2, -100);
  add_sprite(root.create_child("Above"), 3, 6);
  add_sprite(root.create_child("Below"), 4, 4);
  // A nested group sorts inside the outer one by its own order.
  Node& nested = group.create_child("Nested");
  nested.add_component<eng::SortingGroup>().sorting_order_ = 0;
  add_sprite(nested.create_child("N1"), 5, 1000);
  add_sprite(nested.create_child("N2"), 6, -1000);
  // Outside, Below (4), the group (5) and Above (6) compete. Inside the group the orders are -100,
  // the nested block at 0, then 100; the nested -1000 and 1000 only order sprites 6 and 5 between
  // themselves.
  EXPECT_EQ(drawn(world), (std::vector<int>{4, 2, 6, 5, 1, 3}));

  // Changing the group's order moves the whole block, as a sorting-order action does.
  group.get_component<eng::SortingGroup>()->set_sorting_order(10);
  EXPECT_EQ(drawn(world), (std::vector<int>{4, 3, 2, 6, 5, 1}));
}

TEST(DrawList, SkipsInactiveDisabledAndEmptyRenderers) {
  World world;
  Node& root = world.create_node("Root");
  add_sprite(root.create_child("Shown"), 1);
  Node& hidden = root.create_child("Hidden");
  add_sprite(hidden.create_child("Child"), 2);
  // Only the parent is switched off; its child must vanish with it.
  hidden.set_active(false);
  add_sprite(root.create_child("Disabled"), 3).set_enabled(false);
  add_sprite(root.create_child("NoSprite"), 4).set_sprite(nullptr);
  Node& group_off = root.create_child("GroupOff");
  group_off.add_component<eng::SortingGroup>().set_enabled(false);  // a disabled group does not group
  add_sprite(group_off, 5, -5);
  // Sprite 5 comes first by its own order of -5, as if its node had no group.
  EXPECT_EQ(drawn(world), (std::vector<int>{5, 1}));
}

TEST(DrawList, QuadCornersFollowTheNodeTransformPivotAndFlips) {
  World world;
  Node& parent = world.create_node("Parent");
  parent.transform().set_local_position({1, 2, 0});
  parent.transform().set_local_scale({2, 2, 1});
  Node& child = parent.create_child("Child");
  child.transform().set_local_rotation({0, 0, 90});
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->size = {100, 50};  // 1 x 0.5 units
  // The pivot is the bottom-left corner, so that corner lands on the node's position.
  sprite->pivot = {0, 0};
  auto& r = child.add_component<SpriteRenderer>();
  r.set_sprite(sprite);
  r.set_alpha(0.25f);

  eng::DrawList list;
  eng::build_draw_list(world, list);
  ASSERT_EQ(list.quads().size(), 1u);
  // The tolerance absorbs rounding from the rotation.
  auto near = [](eng::Vec2 a, eng::Vec2 b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f; };
  // Rotated a quarter turn and doubled: local x runs up the world y axis, local y runs to -x.
  const auto& c = list.quads()[0].corners;
  EXPECT_TRUE(near(c[0], {1, 2}));
  // Corners run from bottom-left anticlockwise. This one is local (1, 0): turned to (0, 1),
  // doubled to (0, 2), moved by (1, 2) to (1, 4).
  EXPECT_TRUE(near(c[1], {1, 4}));
  EXPECT_TRUE(near(c[2], {0, 4}));
  EXPECT_TRUE(near(c[3], {0, 2}));
  EXPECT_FLOAT_EQ(list.quads()[0].color.a, 0.25f);

  r.flip_x_ = true;
  // The corners are fetched again afterwards, since a rebuild may replace the quads that the
  // earlier reference pointed into.
  eng::build_draw_list(world, list);
  const auto& f = list.quads()[0].corners;
  // The flip mirrors the image within its rectangle, not about the pivot, which would have moved
  // it to the other side of the node.
  EXPECT_TRUE(near(f[0], {1, 4}));  // the image's bottom-left lands where the right edge was
  EXPECT_TRUE(near(f[1], {1, 2}));
}

TEST(DrawList, TheWorldRebuildsItEveryFrameWithItsCameras) {
  World world;
  Node& root = world.create_node("Root");
  auto& camera = root.create_child("Camera").add_component<eng::Camera>();
  camera.orthographic_size_ = 9.6f;
  auto& second = root.create_child("Overlay").add_component<eng::Camera>();
  second.depth_ = -1;
  add_sprite(root.create_child("A"), 1);
  world.step();
  const eng::DrawList& list = eng::draw_list(world);
  EXPECT_EQ(list.frame(), 0);
  EXPECT_EQ(list.quads().size(), 1u);
  ASSERT_EQ(list.cameras().size(), 2u);
  // Cameras are listed by rising depth, so the second one created comes first.
  EXPECT_EQ(list.cameras()[0].depth, -1);
  EXPECT_FLOAT_EQ(list.cameras()[1].orthographic_size, 9.6f);

  // The list is not updated by this call; the next step builds it without the sprite.
  root.find("A")->set_active(false);
  world.step();
  EXPECT_EQ(eng::draw_list(world).frame(), 1);
  EXPECT_TRUE(eng::draw_list(world).quads().empty());
}

TEST(Camera, ViewRectAndScreenMappingFollowSizeAndAspect) {
  World world;
  // The camera takes its aspect from this service, so the size is set before the checks.
  auto& screen = world.service<eng::Screen>();
  screen.width = 1000;
  screen.height = 2000;
  Node& node = world.create_node("Camera");
  node.transform().set_local_position({10, 20, -10});
  auto& camera = node.add_component<eng::Camera>();
  camera.set_orthographic_size(4);
  // The size is half the visible height: 4 gives 8 units, and 1000 by 2000 pixels makes the width
  // 4. Centred on (10, 20), the lower left corner is (8, 16).
  EXPECT_EQ(camera.view_rect(), (eng::Rect{8, 16, 4, 8}));
  const eng::Vec2 w = camera.screen_to_world({0, 0});  // top-left pixel
  EXPECT_FLOAT_EQ(w.x, 8);
  // Pixel rows count downwards and world y upwards, so row 0 is the top edge, 16 + 8.
  EXPECT_FLOAT_EQ(w.y, 24);
  const eng::Vec2 s = camera.world_to_screen({10, 20});
  EXPECT_FLOAT_EQ(s.x, 500);
  EXPECT_FLOAT_EQ(s.y, 1000);
}

}  // namespace
