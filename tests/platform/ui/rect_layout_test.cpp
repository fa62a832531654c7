/*
 * Checks the arithmetic that turns anchors, pivots and offsets into rectangles, first as a plain
 * calculation, then through nested nodes, canvas scaling and horizontal layout groups. The scene
 * tests set components, usually run update_layout, and read back canvas_rect, whose origin is the
 * canvas's bottom-left corner with y growing upwards. Unless a test gives a screen size, the
 * canvas is 1080x2280, so its centre is (540, 1140). Some reads come before a layout pass on
 * purpose, to show which values are current without one.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Pointer.h"

namespace {

using eng::Rect;
using eng::RectAnchoring;
using eng::Vec2;
using ui_test::UiScene;

void expect_rect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.width, want.width) << what;
  EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

// Placement inside a 400x200 parent whose pivot is its centre (local rect -200..200, -100..100).
TEST(RectLayout, PlacementTable) {
  const Rect parent{-200, -100, 400, 200};
  struct Case {
    const char* name;
    RectAnchoring anchoring;
    Rect want;  // the child's rectangle in the parent's local space
  };
  const Case cases[] = {
      {"centred point anchors", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}}, {-50, -25, 100, 50}},
      {"offset from the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {30, -10}, {100, 50}, {0.5f, 0.5f}}, {-20, -35, 100, 50}},
      {"bottom-left anchor, bottom-left pivot", {{0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}}, {-190, -80, 100, 50}},
      {"top-right anchor, top-right pivot", {{1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1, 1}}, {90, 30, 100, 50}},
      {"full stretch", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, {-200, -100, 400, 200}},
      {"stretch with inset", {{0, 0}, {1, 1}, {0, 0}, {-40, -20}, {0.5f, 0.5f}}, {-180, -90, 360, 180}},
      {"horizontal stretch along the top", {{0, 1}, {1, 1}, {0, 0}, {0, 60}, {0.5f, 1}}, {-200, 40, 400, 60}},
      {"stretch, pivot left, moved", {{0, 0}, {1, 1}, {15, 0}, {-100, 0}, {0, 0.5f}}, {-185, -100, 300, 200}},
  };
  for (const Case& c : cases) {
    // place_rect gives the size and where the pivot lands; local_rect gives the rectangle relative
    // to that pivot, so their sum is the child in parent space. For "stretch, pivot left, moved"
    // the width is 400 - 100 = 300 and the pivot lands at -200 + 15 = -185, which is also the left
    // edge because the pivot's x is 0.
    const auto placed = eng::place_rect(parent, c.anchoring);
    const Rect local = eng::local_rect(placed.size, c.anchoring.pivot);
    expect_rect({placed.pivot_position.x + local.x, placed.pivot_position.y + local.y, local.width, local.height},
                c.want, c.name);
  }
}

TEST(RectLayout, CanvasRectsFollowParentsScaleAndPivot) {
  UiScene ui;
  // Bottom-right quarter of the canvas, then a child in its top-left corner.
  eng::Node& panel = ui.rect("Panel", {0, 0}, {0, 0});
  auto& prt = *panel.get_component<eng::RectTransform>();
  // The offset and size are zero, so the panel fills exactly the area between its anchors: x 540
  // to 1080, y 0 to 1140.
  prt.anchor_min_ = {0.5f, 0};
  prt.anchor_max_ = {1, 0.5f};
  eng::Node& badge = ui.rect("Badge", {10, -10}, {100, 40}, &panel, {0, 1});
  badge.get_component<eng::RectTransform>()->pivot_ = {0, 1};
  expect_rect(prt.canvas_rect(), {540, 0, 540, 1140}, "panel");
  // The panel's top-left corner is (540, 1140) and the offset puts the badge's pivot at (550,
  // 1130). That pivot is the badge's own top-left, so its bottom edge is 1130 - 40 = 1090.
  expect_rect(badge.get_component<eng::RectTransform>()->canvas_rect(), {550, 1090, 100, 40}, "badge");

  // Scaling the panel by 0.5 about its centre (810, 570) pulls the badge towards it.
  panel.transform().set_local_scale({0.5f, 0.5f, 1});
  // The badge's pivot (550, 1130) is (-260, 560) from the panel's centre; halved, that is (-130,
  // 280), giving (680, 850). The height is halved to 20, so the bottom edge is 830.
  expect_rect(badge.get_component<eng::RectTransform>()->canvas_rect(), {680, 830, 50, 20}, "scaled badge");
}

TEST(RectLayout, AnchoredPositionAndTransformStayInAgreement) {
  UiScene ui;
  eng::Node& label = ui.rect("Label", {100, 200}, {50, 50}, nullptr, {0, 0});
  auto& rt = *label.get_component<eng::RectTransform>();
  eng::update_layout(ui.world);
  // The canvas's local origin is its centre; the bottom-left anchor is at (-540, -1140).
  EXPECT_EQ(label.transform().local_position(), (eng::Vec3{-440, -940, 0}));

  // A move of the transform (as a tween or a script does) is a move of the anchored position.
  label.transform().set_local_position({-340, -165, 0});
  // Read before a layout pass, so the accessor has to work from the moved transform: -340 + 540 =
  // 200 and -165 + 1140 = 975. The field itself is checked only after update_layout below.
  EXPECT_EQ(rt.anchored_position(), (Vec2{200, 975}));
  eng::update_layout(ui.world);
  EXPECT_EQ(rt.anchored_position_, (Vec2{200, 975}));

  // Setting the anchored position moves the transform at once.
  rt.set_anchored_position({0, 180});
  EXPECT_EQ(label.transform().local_position(), (eng::Vec3{-540, -960, 0}));

  // World position of a screen-space element is in screen pixels.
  eng::update_layout(ui.world);
  EXPECT_FLOAT_EQ(label.transform().position().x, 0);
  EXPECT_FLOAT_EQ(label.transform().position().y, 180);
}

TEST(RectLayout, ParentResizeKeepsAnchoredPosition) {
  UiScene ui(1080, 1920);
  eng::Node& top = ui.rect("Top", {0, -100}, {200, 80}, nullptr, {0.5f, 1});
  eng::update_layout(ui.world);
  EXPECT_FLOAT_EQ(top.get_component<eng::RectTransform>()->canvas_rect().y, 1920 - 100 - 40);
  // The canvas grows by 360 in height while the transform still holds the old offset from the
  // centre, 960 - 100 = 860. Taking that for a move would give an anchored y of 860 - 1140 = -280,
  // so a resize must be told apart from a move.
  ui.world.service<eng::Screen>() = {1080, 2280};
  eng::update_layout(ui.world);
  EXPECT_EQ(top.get_component<eng::RectTransform>()->anchored_position(), (Vec2{0, -100}));
  EXPECT_FLOAT_EQ(top.get_component<eng::RectTransform>()->canvas_rect().y, 2280 - 100 - 40);
}

TEST(RectLayout, AuthoredTransformPositionIsKeptWhenNoAnchoredPositionIsGiven) {
  UiScene ui;
  eng::Node& n = ui.rect("N", {0, 0}, {10, 10});
  n.transform().set_local_position({25, -40, 0});
  eng::update_layout(ui.world);
  // The position was set before the first layout pass and the anchored position was left at zero,
  // so the pass adopts the transform's value. With centre anchors the two use the same origin,
  // hence the same numbers.
  EXPECT_EQ(n.get_component<eng::RectTransform>()->anchored_position_, (Vec2{25, -40}));
}

TEST(CanvasScaler, MatchWidthOrHeight) {
  struct Case {
    Vec2 screen;
    float match;
    // Screen pixels per reference pixel; the canvas size is the screen size divided by it.
    float factor;
    Vec2 canvas;  // canvas size in reference pixels
  };
  const Case cases[] = {
      {{1080, 2280}, 0, 1, {1080, 2280}},
      {{1080, 2280}, 1, 1, {1080, 2280}},
      {{540, 1140}, 0.5f, 0.5f, {1080, 2280}},
      {{1080, 1920}, 0, 1, {1080, 1920}},                       // width kept, shorter canvas
      {{1080, 1920}, 1, 1920.0f / 2280, {1282.5f, 2280}},       // height kept, wider canvas
      {{2160, 2280}, 0.5f, 1.41421356f, {1527.35f, 1612.18f}},  // blend in log space
  };
  // In the last case the width ratio is 2 and the height ratio 1. Halfway between their logarithms
  // is the square root of 2, where a plain average would give 1.5; 2160 / 1.41421 is then 1527.35.
  for (const Case& c : cases) {
    UiScene ui(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    ui.canvas->get_component<eng::CanvasScaler>()->set_match_width_or_height(c.match);
    EXPECT_NEAR(eng::canvas_scale_factor(c.screen, {1080, 2280}, c.match), c.factor, 1e-4)
        << c.screen.x << "x" << c.screen.y;
    const eng::UiFrame f = eng::resolve_frame(*ui.canvas);
    EXPECT_NEAR(f.size.x, c.canvas.x, 0.05) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_NEAR(f.size.y, c.canvas.y, 0.05) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST(LayoutGroup, RowOfFixedChildrenCentred) {
  UiScene ui;
  eng::Node& row = ui.rect("Row", {0, 0}, {1000, 300});
  auto& group = row.add_component<eng::HorizontalLayoutGroup>();
  group.spacing_ = 20;
  group.child_alignment_ = eng::TextAnchor::MiddleCenter;
  group.padding_ = {10, 10, 0, 0};
  ui.rect("A", {0, 0}, {200, 100}, &row);
  ui.rect("B", {0, 0}, {300, 200}, &row);
  // An inactive child takes neither width nor a gap; counted, it would add 320 to the row's
  // content and shift A and B.
  ui.rect("Hidden", {0, 0}, {300, 200}, &row).set_active(false);
  eng::Node& c = ui.rect("C", {0, 0}, {200, 100}, &row);
  // C keeps its own centred placement, x = 540 - 100 = 440, and overlaps the arranged children.
  c.add_component<eng::LayoutElement>().ignore_layout_ = true;
  eng::update_layout(ui.world);
  // 200 + 20 + 300 = 520 wide, centred in the 980 inside the padding: starts 230 from the row's left.
  const float left = 540 - 500;
  // A starts after the 10 of padding plus half the spare width, (980 - 520) / 2 = 230, so 240 from
  // the row's left edge. B follows at 240 + 200 + 20 = 460.
  expect_rect(row.find("A")->get_component<eng::RectTransform>()->canvas_rect(), {left + 240, 1090, 200, 100}, "A");
  expect_rect(row.find("B")->get_component<eng::RectTransform>()->canvas_rect(), {left + 460, 1040, 300, 200}, "B");
  expect_rect(c.get_component<eng::RectTransform>()->canvas_rect(), {440, 1090, 200, 100}, "ignored C");
}

TEST(LayoutGroup, ThePointerFindsChildrenWhereTheLayoutPutThem) {
  UiScene ui;
  eng::Node& row = ui.rect("Row", {0, 0}, {1000, 300});
  auto& group = row.add_component<eng::HorizontalLayoutGroup>();
  group.spacing_ = 20;
  group.child_alignment_ = eng::TextAnchor::MiddleCenter;
  eng::Node& a = ui.image("A", {0, 0}, {200, 100}, &row);
  eng::Node& b = ui.image("B", {0, 0}, {300, 200}, &row);
  // No layout pass has run: both sit at the row's centre until the pointer looks.
  EXPECT_EQ(eng::hit_test(ui.world, eng::reference_to_screen(ui.world, {330, 1140})), &a);
  EXPECT_EQ(eng::hit_test(ui.world, eng::reference_to_screen(ui.world, {640, 1140})), &b);
}

TEST(LayoutGroup, ControlledSizesShareSpareSpaceByFlexibleWeight) {
  UiScene ui;
  eng::Node& row = ui.rect("Row", {0, 0}, {600, 100});
  auto& group = row.add_component<eng::HorizontalLayoutGroup>();
  // With both flags on, the group sizes children from their LayoutElement, so the authored 1x1
  // does not show in the results.
  group.child_control_width_ = group.child_control_height_ = true;
  auto add = [&](const char* name, float pref, float flex) {
    auto& le = ui.rect(name, {0, 0}, {1, 1}, &row).add_component<eng::LayoutElement>();
    le.preferred_width_ = pref;
    le.flexible_width_ = flex;
    le.preferred_height_ = 50;
  };
  add("A", 100, 1);
  add("B", 100, 3);
  add("C", 200, 0);
  eng::update_layout(ui.world);
  // 200 spare: A gets 50, B 150.
  expect_rect(row.find("A")->get_component<eng::RectTransform>()->canvas_rect(), {240, 1140, 150, 50},
              "A");  // upper-left alignment: the row's top half
  // The preferred widths total 400 of 600, and B takes three quarters of the rest: 100 + 150 =
  // 250.
  EXPECT_FLOAT_EQ(row.find("B")->get_component<eng::RectTransform>()->canvas_rect().width, 250);
  // C has weight 0 and gets no spare width; its left edge is the row's left, 240, plus the widths
  // of A and B.
  EXPECT_FLOAT_EQ(row.find("C")->get_component<eng::RectTransform>()->canvas_rect().x, 240 + 150 + 250);
}

}  // namespace
