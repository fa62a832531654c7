/*
 * Lays out a stage's options in a popup, presses and taps the resulting buttons, then steps frames
 * to check what the player would see and which clip starts. Each test begins with a closed popup,
 * and laying out the stage's list creates the buttons and opens it. Listeners on the option clips
 * record the started ids, so a test can tell a choice from mere visual feedback. Timing is counted
 * in frames of 1/60 s: a choice lands 6 frames after the click and an outcome closes the popup
 * after 60. Tests that need a fixed button order turn on auto-run before laying out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/gameplay/ProgressBarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pointer.h"

namespace {

using namespace gameplay_test;

class OptionChoiceTest : public GameplayFixture {
 protected:
  // The game with level 1 in play and the option popup (closed).
  void SetUp() override {
    GameplayFixture::SetUp();
    BuildGame();
    // The index is zero-based, so 0 is level 1. The level has to be selected before Stage0 is
    // looked up below.
    Select(0);
    eng::Node* node = resources_->instantiate("Gameplay/OptionPopup", world());
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use popup_
    // without checking it.
    ASSERT_NE(node, nullptr) << Report();
    popup_ = node->get_component<ChooseStagePopup>();
    stage_ = In<StageController>("Stage0");
    // The lambda captures the clip pointer rather than item, because item refers to a slot in a
    // list that the popup reorders during layout.
    for (const ChooseItem& item : stage_->lstChooseItem)
      item.clipControl->eventStartCall.add_listener(
          [this, clip = item.clipControl.get()] { started_.push_back(clip->id); });
  }

  // Lays out stage 0's options and runs the buttons' first frame.
  void LayOut() {
    // The stage's own list is passed, not a copy, so a test can read the shuffled order back from
    // it.
    popup_->OnInitListItemButton(stage_->lstChooseItem);
    Frames(1);
  }
  // The reference is good only for the current layout. The next one marks these buttons for
  // destruction, so fetch them again by index afterwards.
  ItemChooseButton& Button(std::size_t index) { return *popup_->Items().at(index).get(); }
  [[nodiscard]] static float Scale(const ItemChooseButton& b) { return b.node().transform().local_scale().x; }
  [[nodiscard]] static bool Mask(const ItemChooseButton& b) { return b.node().find("Mask")->active_self(); }
  // Down, Up and Click call one handler directly, which lets a test deliver part of a gesture,
  // such as a press with no click.
  static void Down(ItemChooseButton& b) { b.on_pointer_down({}); }
  static void Up(ItemChooseButton& b) { b.on_pointer_up({}); }
  static void Click(ItemChooseButton& b) { b.on_pointer_click({}); }
  // Down, up and click through the engine's pointer, as a finger or a scripted tap delivers them.
  void Tap(ItemChooseButton& b) { ASSERT_TRUE(eng::tap(world(), b.node()).clicked); }

  ChooseStagePopup* popup_ = nullptr;
  StageController* stage_ = nullptr;
  std::vector<int> started_;  // ids of the option clips started, in order
};

TEST_F(OptionChoiceTest, LayoutOpensThePopupWithOneButtonPerOptionInAuthoredOrderWhenAutoRunning) {
  // Must be set before the layout, since the order is decided there. With it on, button i carries
  // option i.
  Utils::IsTestAutoRun(world()) = true;
  LayOut();
  EXPECT_TRUE(popup_->node().active_self());
  EXPECT_TRUE(popup_->isShow);
  EXPECT_FALSE(popup_->isClick);
  ASSERT_EQ(popup_->Items().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Button(static_cast<std::size_t>(i)).ID, i);
    EXPECT_EQ(popup_->node().child(static_cast<std::size_t>(i)), &Button(static_cast<std::size_t>(i)).node());
    EXPECT_FALSE(Mask(Button(static_cast<std::size_t>(i))));
  }
  EXPECT_LT(popup_->node().transform().local_scale().x, 1.0f);  // popping in from 0
  Frames(30);
  EXPECT_FLOAT_EQ(popup_->node().transform().local_scale().x, 1.0f);
}

TEST_F(OptionChoiceTest, LayoutShufflesTheStagesOwnListAndAgainOnTheNextShowing) {
  LayOut();
  std::vector<int> first;
  for (const ChooseItem& item : stage_->lstChooseItem) first.push_back(item.clipControl->id);
  // This depends on the shuffle never returning the order it was given. From {0, 1, 2}, moving
  // every option leaves only {1, 2, 0} or {2, 0, 1}.
  EXPECT_NE(first, (std::vector<int>{0, 1, 2}));  // every option leaves its place
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Button(i).ID, first[i]);

  Tap(Button(0));
  Frames(10);
  ASSERT_TRUE(popup_->isClick);
  eng::Node* oldButton = &Button(0).node();
  popup_->OnInitListItemButton(stage_->lstChooseItem);  // a continued stage shows them again
  EXPECT_FALSE(popup_->isClick);
  // Destruction is deferred, so the old node can still be read here, but not after the next frame.
  EXPECT_TRUE(oldButton->is_destroy_pending());
  ASSERT_EQ(popup_->Items().size(), 3u);
  std::vector<int> second;
  for (const ChooseItem& item : stage_->lstChooseItem) second.push_back(item.clipControl->id);
  // Compared with the previous order, not the authored one: from {1, 2, 0} a second shuffle may
  // well land on {0, 1, 2} again.
  EXPECT_NE(second, first);
  Frames(1);
  EXPECT_EQ(popup_->node().child_count(), 3u);
}

// What a button shows after its first frame, whichever way its tree was made.
struct FreshLook {
  int id;
  // Compared by address, so two looks match only when both buttons show the same sprite object.
  const eng::Sprite* picture;
  float scale;
  bool mask, fail, success, tweening;
  bool operator==(const FreshLook&) const = default;
};

// A missing Picture or Image gives a null picture, whereas Mask, Fail and Success are dereferenced
// and so must exist in the prefab.
FreshLook Look(const ItemChooseButton& b) {
  const eng::Node* picture = b.node().find("Picture");
  const eng::Image* image = picture ? picture->get_component<eng::Image>() : nullptr;
  return FreshLook{b.ID,
                   image ? image->sprite().get() : nullptr,
                   b.node().transform().local_scale().x,
                   b.node().find("Mask")->active_self(),
                   b.node().find("Fail")->active_self(),
                   b.node().find("Success")->active_self(),
                   b.IsTweening()};
}

TEST_F(OptionChoiceTest, ButtonsBuiltAheadStayOutOfTheSceneAndLookAsNewOnesOnceLaidOut) {
  // The fixed order keeps option i at index i in both layouts. Otherwise the looks compared at the
  // end would belong to different options.
  Utils::IsTestAutoRun(world()) = true;
  LayOut();  // nothing built ahead: made from the prefab now
  std::vector<FreshLook> madeNow;
  for (std::size_t i = 0; i < 3; ++i) madeNow.push_back(Look(Button(i)));

  const std::size_t roots = world().root_count();
  popup_->PrepareButtons(3);
  // Each call does a slice of the building and returns true while more remains, so the loop ends
  // once the requested number is ready.
  while (popup_->AdvanceButtons(1.0)) {
  }
  ASSERT_EQ(popup_->ButtonsAhead(), 3u);
  EXPECT_EQ(popup_->node().child_count(), 3u) << "the trees built ahead are not the popup's children";
  EXPECT_EQ(world().root_count(), roots) << "nor roots of the scene";
  EXPECT_FALSE(popup_->AdvanceButtons(1.0)) << "three are enough";

  std::vector<eng::Node*> old;
  for (std::size_t i = 0; i < 3; ++i) old.push_back(&Button(i).node());
  popup_->OnInitListItemButton(stage_->lstChooseItem);
  EXPECT_EQ(popup_->ButtonsAhead(), 0u) << "each tree is laid out once";
  ASSERT_EQ(popup_->Items().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(old[i]->is_destroy_pending());
    for (eng::Node* was : old) EXPECT_NE(&Button(i).node(), was) << "button " << i << " is reused";
    // The three old buttons remain children 0 to 2 until the frame ends, so the new ones sit at 3,
    // 4 and 5.
    EXPECT_EQ(popup_->node().child(3 + i), &Button(i).node()) << "buttons in list order among the children";
  }
  Frames(1);
  EXPECT_EQ(popup_->node().child_count(), 3u);
  // Both looks are taken exactly one frame after their layout, so even the scales can be compared
  // for exact equality.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Look(Button(i)), madeNow[i]) << "button " << i;
  Tap(Button(2));
  Frames(10);
  EXPECT_EQ(started_, (std::vector<int>{2}));
}

TEST_F(OptionChoiceTest, ALayoutBeyondTheButtonsBuiltAheadMakesTheRestAtOnce) {
  Utils::IsTestAutoRun(world()) = true;
  popup_->PrepareButtons(2);
  popup_->AdvanceButtons(0);  // the first tree only begun: the layout finishes it
  // Working on a copy keeps the stage's list at three. The repeated first option makes the fourth
  // button share its ID with button 0.
  std::vector<ChooseItem> four = stage_->lstChooseItem;
  four.push_back(stage_->lstChooseItem.front());
  popup_->OnInitListItemButton(four);
  Frames(1);
  ASSERT_EQ(popup_->Items().size(), 4u);
  EXPECT_EQ(popup_->ButtonsAhead(), 0u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(popup_->node().child(i), &Button(i).node());
    EXPECT_TRUE(Button(i).node().active_in_hierarchy());
    EXPECT_FALSE(Mask(Button(i)));
  }
  EXPECT_EQ(Button(3).ID, Button(0).ID);
  // The next ones are built afresh, as many as the largest layout so far.
  while (popup_->AdvanceButtons(1.0)) {
  }
  // Two were requested but four were shown, so the larger number becomes the new target.
  EXPECT_EQ(popup_->ButtonsAhead(), 4u);
  EXPECT_EQ(popup_->node().child_count(), 4u);
}

TEST_F(OptionChoiceTest, ALayoutAsksForAsManyButtonsAheadAsItShowed) {
  LayOut();  // no level start asked for any
  EXPECT_EQ(popup_->ButtonsAhead(), 0u);
  while (popup_->AdvanceButtons(1.0)) {
  }
  EXPECT_EQ(popup_->ButtonsAhead(), 3u);
  EXPECT_EQ(popup_->node().child_count(), 3u);
}

TEST_F(OptionChoiceTest, ButtonsBuiltAheadGoWithThePopup) {
  Frames(1);
  const std::size_t roots = world().root_count();
  popup_->PrepareButtons(3);
  popup_->AdvanceButtons(1.0);
  popup_->AdvanceButtons(0);  // one finished, one begun
  // A tree that has only been begun already counts as one ahead.
  ASSERT_EQ(popup_->ButtonsAhead(), 2u);
  world().destroy(popup_->node());
  popup_ = nullptr;
  Frames(1);
  // Only the popup's own root has gone. Had the two unused trees been released into the scene, the
  // count would be higher.
  EXPECT_EQ(world().root_count(), roots - 1) << "an unused tree never joins the scene";
}

TEST_F(OptionChoiceTest, PressDimsAndShrinksAndReleaseRestoresWithoutChoosing) {
  LayOut();
  ItemChooseButton& b = Button(0);
  Down(b);
  EXPECT_TRUE(Mask(b));
  Frames(3);  // 0.05 s
  EXPECT_FLOAT_EQ(Scale(b), 0.92f);
  EXPECT_FALSE(b.IsTweening());
  Up(b);  // released off the button: no click
  EXPECT_FALSE(Mask(b));
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(b), 1.0f);
  // Ten more frames pass the 6-frame choice delay, so a choice wrongly queued by the release would
  // have shown up by now.
  Frames(10);
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(popup_->isClick);
}

TEST_F(OptionChoiceTest, PressDuringTheButtonsOwnTweenIsIgnoredButAClickIsNot) {
  LayOut();
  ItemChooseButton& b = Button(1);
  Down(b);
  // No frame runs between press and release, so the tween is still in flight when the next press
  // arrives.
  Up(b);  // the restoring tween runs
  ASSERT_TRUE(b.IsTweening());
  Down(b);
  EXPECT_FALSE(Mask(b));  // ignored
  Click(b);
  Frames(12);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], b.ID);
}

TEST_F(OptionChoiceTest, ChoosingTheSecondOfThreeDimsTheOthersAndGrowsIt) {
  Utils::IsTestAutoRun(world()) = true;
  BuildSound();
  LayOut();
  // Drops what setup and layout recorded, so the sound checks below see only what the tap causes.
  Clear();
  Tap(Button(1));
  // Five frames are about 0.083 s, just short of the delay, and the sixth reaches 0.1 s. The scale
  // tweens then need three more frames, 0.05 s.
  Frames(5);
  EXPECT_FALSE(popup_->isClick);  // the choice lands 0.1 s after the click
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(Sfx().empty());
  Frames(1);
  EXPECT_TRUE(popup_->isClick);
  ASSERT_EQ(started_, (std::vector<int>{1}));
  EXPECT_EQ(Sfx(), (std::vector<std::string>{"Button@13"}));
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(Button(0)), 0.92f);
  EXPECT_FLOAT_EQ(Scale(Button(2)), 0.92f);
  EXPECT_TRUE(Mask(Button(0)));
  EXPECT_TRUE(Mask(Button(2)));
  EXPECT_FLOAT_EQ(Scale(Button(1)), 1.07f);
  EXPECT_FALSE(Mask(Button(1)));
}

TEST_F(OptionChoiceTest, TwoOptionsTappedBeforeTheLockMakeOneChoice) {
  LayOut();
  Tap(Button(0));
  Frames(2);  // inside the 0.1 s before the popup locks
  Tap(Button(2));
  // The second tap's own delay would run out at frame 8, well inside this wait, so a second choice
  // would be caught.
  Frames(20);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], Button(0).ID);
  EXPECT_FLOAT_EQ(Scale(Button(2)), 0.92f);  // dimmed with the rest, not chosen
  EXPECT_FLOAT_EQ(Scale(Button(0)), 1.07f);
}

TEST_F(OptionChoiceTest, AfterAChoiceNoButtonReacts) {
  LayOut();
  Tap(Button(0));
  Frames(10);
  ASSERT_TRUE(popup_->isClick);
  // The choice lands at frame 6 and its tween ends at frame 9, so after ten frames this scale is
  // at rest and any later change comes from the input below.
  const float dimmed = Scale(Button(1));
  Down(Button(1));
  Up(Button(1));
  Click(Button(1));
  // Tap still requires the engine to report a click, so it is the gameplay code that ignores the
  // input, not the pointer.
  Tap(Button(0));
  Frames(10);
  EXPECT_EQ(started_.size(), 1u);
  EXPECT_FLOAT_EQ(Scale(Button(1)), dimmed);
  EXPECT_TRUE(Mask(Button(1)));
}

TEST_F(OptionChoiceTest, OutcomeMarksTheButtonAndClosesThePopupASecondLater) {
  LayOut();
  const int id = Button(2).ID;
  // The outcome is sent without a choice or a clip, and the marks are checked before any frame
  // runs, so the listener must act during the dispatch.
  Signals::Get<ChooseSuccessItem>(world()).Dispatch(id);
  EXPECT_TRUE(Button(2).node().find("Success")->active_self());
  EXPECT_FALSE(Button(2).node().find("Fail")->active_self());
  Frames(59);
  EXPECT_TRUE(popup_->isShow);
  Frames(1);
  EXPECT_FALSE(popup_->isShow);
  EXPECT_FALSE(popup_->node().active_self());
}

TEST_F(OptionChoiceTest, FailForAnUnknownOptionStillCloses) {
  LayOut();
  // The authored ids are 0 to 2, so 42 matches no button. Closing must not depend on finding one.
  Signals::Get<ChooseFailItem>(world()).Dispatch(42);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Button(i).node().find("Fail")->active_self());
  Frames(60);
  EXPECT_FALSE(popup_->isShow);
}

TEST_F(OptionChoiceTest, ClosingFirstDropsThePendingClose) {
  LayOut();
  Signals::Get<ChooseFailItem>(world()).Dispatch(Button(0).ID);
  popup_->OnClose();  // the game screen was shown
  LayOut();           // next stage's options before the old 1 s call would have come
  // The old close was due 60 frames after the dispatch. Seventy frames go past that, so a
  // surviving call would have hidden the new options.
  Frames(70);
  EXPECT_TRUE(popup_->isShow);
}

TEST_F(OptionChoiceTest, ProgressItemShowsThePictureOfEachType) {
  eng::Node* node = resources_->instantiate("Gameplay/ProgressItem", world());
  ASSERT_NE(node, nullptr) << Report();
  auto* item = node->get_component<ProgressBarItem>();
  auto* image = node->get_component<eng::Image>();
  struct Case {
    ProgressBarItemType type;
    const char* sprite;
  };
  // The order matters: the unknown value follows Normal and keeps that picture. Placed right after
  // Pass, it would have to expect Pass.
  const Case cases[] = {{ProgressBarItemType::Pass, "Gameplay/Sprites/Pass"},
                        {ProgressBarItemType::Fail, "Gameplay/Sprites/Fail"},
                        {ProgressBarItemType::Normal, "Gameplay/Sprites/Normal"},
                        {static_cast<ProgressBarItemType>(7), "Gameplay/Sprites/Normal"}};  // unknown: kept
  for (const Case& c : cases) {
    item->OnChangeValue(c.type);
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->path, c.sprite);
  }
  EXPECT_EQ(item->id, 1);
}

}  // namespace
