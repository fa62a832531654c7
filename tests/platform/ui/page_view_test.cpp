// The page view turns the page on a swipe that goes far or one that is quick, whatever the frames
// the finger's moves fall on, and glides back after a short slow one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PageDots.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFixture.h"

namespace {

// One finger step: on `frame`, press, move or release at `x` screen pixels.
struct Step {
  int frame;
  char what;  // 'p' press, 'm' move, 'r' release
  float x;
};

struct Gesture {
  const char* name;
  std::vector<Step> steps;
  int page;  // the page shown afterwards, from page 1 of 3
};
void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class PageViewTest : public ::testing::TestWithParam<Gesture> {};

TEST_P(PageViewTest, ASwipeTurnsThePageWhenFarOrQuick) {
  ui_test::UiScene scene;
  // A 900 px wide view with three pages, on the middle one.
  eng::Node& view = scene.image("View", {0, 0}, {900, 800});
  auto& pages = view.add_component<eng::PageView>();
  scene.rect("Content", {0, 0}, {900, 800}, &view);
  for (const char* name : {"P0", "P1", "P2"}) pages.push_page(scene.canvas->create_child(name));
  pages.snap_to_index(1);
  pages.jump_to_current();

  eng::World& world = scene.world;
  eng::PointerSystem& finger = eng::pointer(world);
  const float y = 1140;  // the view's middle row, screen pixels (y up)
  world.step();          // the clock runs
  int frame = 0;
  for (const Step& s : GetParam().steps) {
    for (; frame < s.frame; ++frame) world.step();
    switch (s.what) {
      case 'p': finger.press_at(world, {s.x, y}); break;
      case 'm': finger.move_to(world, {s.x, y}); break;
      default: finger.release_at(world, {s.x, y}); break;
    }
  }
  for (int i = 0; i < 120; ++i) world.step();  // the glide settles
  EXPECT_EQ(pages.current_page(), GetParam().page);
  EXPECT_FLOAT_EQ(pages.content_offset(), -900.0f * static_cast<float>(GetParam().page)) << "settled on the page";
}

// A flick that moves every frame from a press at 700.
std::vector<Step> Even(int frames, float distance, int hold_frames = 0) {
  std::vector<Step> steps{{0, 'p', 700}};
  for (int f = 1; f <= frames; ++f)
    steps.push_back({f, 'm', 700 - distance * static_cast<float>(f) / static_cast<float>(frames)});
  steps.push_back({frames + 1 + hold_frames, 'r', 700 - distance});
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, PageViewTest,
    ::testing::Values(
        // 150 px (a sixth of a page) in one frame, released on the next without moving.
        Gesture{"QuickFlickInOneMove", {{0, 'p', 700}, {1, 'm', 550}, {2, 'r', 550}}, 2},
        // The same with the release in the frame of the last move.
        Gesture{"QuickFlickReleasedAsItMoves", {{0, 'p', 700}, {1, 'm', 620}, {2, 'm', 550}, {2, 'r', 550}}, 2},
        // Pressed and moved in the same frame, released on the next.
        Gesture{"QuickFlickMovedAsPressed", {{0, 'p', 700}, {0, 'm', 550}, {1, 'r', 550}}, 2},
        // Several moves a frame (a fast mouse) count as the way they went.
        Gesture{
            "QuickFlickManyMovesAFrame",
            {{0, 'p', 700}, {1, 'm', 680}, {1, 'm', 650}, {1, 'm', 620}, {2, 'm', 590}, {2, 'm', 550}, {3, 'r', 550}},
            2},
        Gesture{"QuickFlickToTheRight", {{0, 'p', 300}, {1, 'm', 380}, {2, 'm', 460}, {3, 'r', 460}}, 0},
        Gesture{"QuickFlickOverSixFrames", Even(6, 180), 2},
        // Slow and short: back to the page.
        Gesture{"SlowShortDrag", Even(60, 150), 1},
        // Quick, but held still before the release.
        Gesture{"QuickThenHeldStill", Even(3, 150, 20), 1},
        // Slow but far (more than a quarter of a page).
        Gesture{"SlowFarDrag", Even(60, 300), 2},
        // Back and forth, ending with a quick move against the way it went: no turn.
        Gesture{"QuickBackAgainstTheWay",
                {{0, 'p', 700}, {10, 'm', 500}, {40, 'm', 480}, {41, 'm', 560}, {42, 'r', 560}},
                1}),
    [](const ::testing::TestParamInfo<Gesture>& g) { return std::string(g.param.name); });

}  // namespace

namespace {

// The dots follow the view: one a page, the current one marked, pages added later get theirs.
TEST(PageDots, OneDotAPageTheCurrentOneMarked) {
  ui_test::UiScene scene;
  eng::Node& view = scene.image("View", {0, 0}, {900, 800});
  auto& pages = view.add_component<eng::PageView>();
  scene.rect("Content", {0, 0}, {900, 800}, &view);
  auto& dots = scene.rect("Dots", {0, -450}, {600, 40}).add_component<eng::PageDots>();
  dots.page_view_ = &pages;
  auto marked = [&] {
    std::vector<int> on;
    for (std::size_t i = 0; i < dots.node().child_count(); ++i) {
      const eng::Node& dot = *dots.node().child(i);
      if (!dot.is_destroy_pending() && dot.get_component<eng::Image>()->color() == dots.current_color_)
        on.push_back(static_cast<int>(i));
    }
    return on;
  };
  scene.world.step();
  EXPECT_EQ(dots.dot_count(), 0) << "no pages, no dots";
  for (const char* name : {"P0", "P1", "P2"}) pages.push_page(scene.canvas->create_child(name));
  scene.world.step();
  EXPECT_EQ(dots.dot_count(), 3);
  EXPECT_EQ(marked(), std::vector<int>{0});
  pages.snap_to_index(2);
  scene.world.step();
  EXPECT_EQ(marked(), std::vector<int>{2});
  for (const char* name : {"P3", "P4"}) pages.push_page(scene.canvas->create_child(name));
  scene.world.step();
  scene.world.step();  // the old dots are gone at the end of the frame
  EXPECT_EQ(dots.dot_count(), 5);
  EXPECT_EQ(marked(), std::vector<int>{2});
  // In a row, left to right, centred on the node.
  const auto x = [&](std::size_t i) {
    return dots.node().child(i)->get_component<eng::RectTransform>()->anchored_position().x;
  };
  EXPECT_LT(x(0), x(1));
  EXPECT_NEAR(x(0), -x(4), 0.01f);
}

}  // namespace
