// While something covers the game (a full-screen ad), pointer input does not reach it.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/InputCover.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pointer.h"

namespace {

struct Clicks {
  eng::Node* node = nullptr;
  int count = 0;
};

// The listener keeps a reference to clicks, so that object must stay in place while the button can
// still be clicked. The 400x200 button sits at the canvas centre, (540, 1140), which is the point
// the tests tap.
Clicks& AddButton(ui_test::UiScene& ui, Clicks& clicks) {
  clicks.node = &ui.image("Button", {0, 0}, {400, 200});
  clicks.node->add_component<eng::Button>().on_click_.add_listener([&clicks] { ++clicks.count; });
  ui.world.step();
  return clicks;
}

TEST(PointerCover, EveryKindOfStepIsRefusedWhileCoveredAndWorksAgainAfter) {
  ui_test::UiScene ui;
  Clicks clicks;
  AddButton(ui, clicks);
  ui.world.service<eng::InputCover>().by = "interstitial";
  const eng::PointerOutcome by_node = eng::tap(ui.world, *clicks.node);
  const eng::PointerOutcome by_point = eng::tap_at(ui.world, {540, 1140});
  EXPECT_EQ(by_node.error, "a full-screen interstitial covers the game: the input does not reach it");
  EXPECT_EQ(by_point.error, by_node.error);
  EXPECT_EQ(clicks.count, 0);

  ui.world.service<eng::InputCover>().by.clear();
  EXPECT_TRUE(eng::tap(ui.world, *clicks.node).ok());
  EXPECT_TRUE(eng::tap_at(ui.world, {540, 1140}).clicked);
  // Two clicks, one by node and one by point: the taps refused under the cover were dropped, not
  // kept for later.
  EXPECT_EQ(clicks.count, 2);
}

TEST(PointerCover, APressHeldWhenTheCoverComesUpEndsWithoutAClick) {
  ui_test::UiScene ui;
  Clicks clicks;
  AddButton(ui, clicks);
  ASSERT_TRUE(eng::press_at(ui.world, {540, 1140}).ok());
  EXPECT_TRUE(clicks.node->get_component<eng::Button>()->is_pressed());
  ui.world.service<eng::InputCover>().by = "rewarded";
  // The release reports an error, yet it still ends the held press: afterwards neither the button
  // nor the pointer is down.
  EXPECT_FALSE(eng::release_at(ui.world, {540, 1140}).ok());
  EXPECT_FALSE(clicks.node->get_component<eng::Button>()->is_pressed());
  EXPECT_FALSE(eng::pointer(ui.world).pressed());
  // Lifting the cover must not revive the press; a second release tells an ended press from one
  // that was merely hidden.
  ui.world.service<eng::InputCover>().by.clear();
  EXPECT_FALSE(eng::release_at(ui.world, {540, 1140}).clicked) << "the press ended under the cover";
  EXPECT_EQ(clicks.count, 0);
}

}  // namespace
