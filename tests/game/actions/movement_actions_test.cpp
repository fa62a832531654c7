// Movement and scene actions: the target-list and fade sequences, the timed steps, and a chain of
// actions authored in a prefab, each checked at the frame it must happen.
#include <cmath>

#include "ActionFixture.h"
#include "game/state/GameManager.h"
#include "game/ui/Menu.h"
#include "platform/render/Camera.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionController;
using Quorvel::Dravik::ActionType;

// The prefab's action is a Move with a 0.5 s delay and a 1 s action time. Unless a test changes
// those, the step falls on frame 30 after start_ and the end on frame 90.
class MovementTest : public ActionTest {
 protected:
  MovementTest() { Begin("Movement"); }
  ActionController& Act() { return At("Movement/Act"); }
  Frames& Done() { return MarkAt("Movement/Done").frames; }
};

// The targets start at different places but share one clock. Half way to (4, 5), A has come from
// (0, 0) to (2, 2.5) and B from (1, 1) to (2.5, 3).
TEST_F(MovementTest, MoveTakesEveryTargetTogetherAfterTheDelayAndCallsBackOnce) {
  Act().OnAction();
  StepTo(At_(0.5));
  EXPECT_VEC_NEAR(Pos("Movement/A"), (eng::Vec3{0, 0, 0}));
  EXPECT_VEC_NEAR(Pos("Movement/C"), (eng::Vec3{2, 3, 0}));
  StepTo(At_(1.0));  // half way, Linear
  EXPECT_VEC_NEAR(Pos("Movement/A"), (eng::Vec3{2, 2.5f, 0}));
  EXPECT_VEC_NEAR(Pos("Movement/B"), (eng::Vec3{2.5f, 3, 0}));
  // One frame early, neither the callback nor the clearing of the sequence handle may have
  // happened; both belong to the completion.
  StepTo(At_(1.5) - 1);
  EXPECT_TRUE(Done().empty());
  EXPECT_TRUE(Act().Sequence());
  StepTo(At_(1.5));
  for (const char* target : {"Movement/A", "Movement/B", "Movement/C"})
    EXPECT_VEC_NEAR(Pos(target), (eng::Vec3{4, 5, 0}));
  EXPECT_EQ(Done(), Frames{At_(1.5)});
  EXPECT_FALSE(Act().Sequence());  // cleared by the completion
  StepFor(60);
  EXPECT_EQ(Done().size(), 1u);
}

TEST_F(MovementTest, EachTargetListTypeEndsAtItsTargetValueWhenItCallsBack) {
  struct Case {
    ActionType type;
    eng::Vec3 value;
    // A plain function pointer is enough because the lambdas below capture nothing. It lets one
    // loop check position, scale or rotation.
    eng::Vec3 (*read)(const eng::Node&);
    eng::Vec3 endA, endC;
  };
  auto position = [](const eng::Node& n) { return n.transform().local_position(); };
  auto scale = [](const eng::Node& n) { return n.transform().local_scale(); };
  auto rotation = [](const eng::Node& n) { return n.transform().rotation(); };
  // A starts at (0, 0) and C at (2, 3). Just MoveBy ends at a different place for each: adding (1,
  // 0) gives (1, 0) and (3, 3).
  const Case cases[] = {
      {ActionType::Move, {4, 5, 0}, position, {4, 5, 0}, {4, 5, 0}},
      {ActionType::MoveBy, {1, 0, 0}, position, {1, 0, 0}, {3, 3, 0}},
      {ActionType::Scale, {2, 3, 1}, scale, {2, 3, 1}, {2, 3, 1}},
      {ActionType::Rotation, {0, 0, 90}, rotation, {0, 0, 90}, {0, 0, 90}},
      {ActionType::Jump, {4, 0, 0}, position, {4, 0, 0}, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Every case runs on the same nodes, so position, scale and rotation are put back first;
    // otherwise the end of one case would be the start of the next.
    NodeAt("Movement/A").transform().set_local_position({0, 0, 0});
    NodeAt("Movement/C").transform().set_local_position({2, 3, 0});
    for (const char* path : {"Movement/A", "Movement/C"}) {
      NodeAt(path).transform().set_local_scale({1, 1, 1});
      NodeAt(path).transform().set_local_rotation({0, 0, 0});
    }
    Done().clear();
    Act().actionType = c.type;
    Act().valueVectorTo = c.value;
    Act().jumpPower = 2;
    Act().numJump = 1;
    // At_() counts from start_, which has to move to the current frame before each new start.
    start_ = world_.frame_count();
    Act().OnAction();
    StepTo(At_(1.0));
    if (c.type == ActionType::Jump) {
      // A jumps from y = 0 to y = 0, so any height here comes from the arc and not from the
      // movement between the two points.
      EXPECT_GT(Pos("Movement/A").y, 1.0f);  // in the air half way
    }
    StepTo(At_(1.5));
    EXPECT_VEC_NEAR(c.read(NodeAt("Movement/A")), c.endA);
    EXPECT_VEC_NEAR(c.read(NodeAt("Movement/C")), c.endC);
    EXPECT_EQ(Done(), Frames{At_(1.5)});
  }
}

// The end is fixed when OnAction() is called: (2, 3) + (1, 0) = (3, 3). If the offset were taken
// after the delay, the move made meanwhile would lead to (10, 9).
TEST_F(MovementTest, MoveByOffsetsFromWhereTheTargetWasWhenTheActionStarted) {
  NodeAt("Movement/A").transform().set_local_position({2, 3, 0});
  Act().actionType = ActionType::MoveBy;
  Act().valueVectorTo = {1, 0, 0};
  Act().OnAction();
  StepTo(At_(0.25));
  NodeAt("Movement/A").transform().set_local_position({9, 9, 0});  // moved during the delay
  StepTo(At_(1.5));
  EXPECT_VEC_NEAR(Pos("Movement/A"), (eng::Vec3{3, 3, 0}));
}

TEST_F(MovementTest, FadeTakesEverySpriteToTheAlphaAndSkipsEmptyEntries) {
  Act().actionType = ActionType::Fade;
  Act().valueFloatTo = 0.25f;
  Act().OnAction();
  StepTo(At_(1.0));
  // Half way from alpha 1 to 0.25 is 1 - 0.75 / 2 = 0.625.
  EXPECT_NEAR(At<eng::SpriteRenderer>("Movement/A").color().a, 0.625f, 1e-4);
  StepTo(At_(1.5));
  EXPECT_NEAR(At<eng::SpriteRenderer>("Movement/A").color().a, 0.25f, 1e-5);
  EXPECT_NEAR(At<eng::SpriteRenderer>("Movement/B").color().a, 0.25f, 1e-5);
  EXPECT_NEAR(At<eng::SpriteRenderer>("Movement/C").color().a, 1.0f, 1e-5);  // not listed
  EXPECT_EQ(Done(), Frames{At_(1.5)});
}

TEST_F(MovementTest, SequenceFormsWithNoUsableTargetCompleteAfterTheDelay) {
  for (ActionType type : {ActionType::Move, ActionType::Rotation, ActionType::Fade}) {
    SCOPED_TRACE(static_cast<int>(type));
    Act().actionType = type;
    // The list holds one empty reference rather than being empty, so the action has to skip the
    // entry itself. With nothing to animate, the action time adds nothing and the callback comes
    // at 0.5 s.
    Act().goTarget = {eng::Ref<eng::Node>{}};
    Act().LstSprite.clear();
    Done().clear();
    start_ = world_.frame_count();
    Act().OnAction();
    StepTo(At_(2));
    EXPECT_EQ(Done(), Frames{At_(0.5)});
  }
}

TEST_F(MovementTest, ActiveSetsTheTargetsAtTheStepAndCallsBackTheFrameAfter) {
  Act().actionType = ActionType::Active;
  Act().valueBoolTo = false;
  Act().timeDelay = 0.2f;
  // Even with no action time the callbacks do not share the frame of the step: the targets change
  // on frame 12 and the callback comes on frame 13.
  Act().timeAction = 0;
  Act().OnAction();
  StepTo(At_(0.2) - 1);
  EXPECT_TRUE(NodeAt("Movement/A").active_self());
  StepTo(At_(0.2));
  EXPECT_FALSE(NodeAt("Movement/A").active_self());
  EXPECT_FALSE(NodeAt("Movement/C").active_self());
  EXPECT_TRUE(Done().empty());
  StepTo(At_(1));
  EXPECT_EQ(Done(), Frames{At_(0.2) + 1});
}

// C carries both a sorting group and a sprite renderer. The group takes the order and the renderer
// keeps 0, while A, which has no group to prefer, gets the order on its renderer.
TEST_F(MovementTest, ChangeOrderLayerPrefersTheSortingGroupAndCallsBackAtTheStep) {
  Act().actionType = ActionType::ChangeOrderLayer;
  Act().valueIntTo = 7;
  Act().OnAction();
  StepTo(At_(2));
  EXPECT_EQ(At<eng::SortingGroup>("Movement/C").sorting_order(), 7);
  EXPECT_EQ(At<eng::SpriteRenderer>("Movement/C").sorting_order(), 0);
  EXPECT_EQ(At<eng::SpriteRenderer>("Movement/A").sorting_order(), 7);
  EXPECT_EQ(Done(), Frames{At_(0.5)});  // no timeAction wait
}

TEST_F(MovementTest, InitCallsBackOncePerTargetAndNeverWithoutTargets) {
  Act().actionType = ActionType::Init;
  // Three entries with an empty one in the middle give two callbacks, both on the same frame, 0.5
  // + 1 s after the start.
  Act().goTarget = {NodeAt("Movement/A").ref(), {}, NodeAt("Movement/C").ref()};
  Act().valueVectorTo = {1, 2, 0};
  Act().valueVectorTo2 = {3, 3, 1};
  Act().valueVectorTo3 = {0, 0, 45};
  Act().OnAction();
  StepTo(At_(2));
  EXPECT_EQ(Done(), (Frames{At_(1.5), At_(1.5)}));
  EXPECT_VEC_NEAR(Pos("Movement/C"), (eng::Vec3{1, 2, 0}));
  EXPECT_VEC_NEAR(NodeAt("Movement/C").transform().local_scale(), (eng::Vec3{3, 3, 1}));
  EXPECT_VEC_NEAR(NodeAt("Movement/C").transform().rotation(), (eng::Vec3{0, 0, 45}));

  Done().clear();
  Act().goTarget.clear();
  Act().OnAction();
  // Three seconds is twice the time at which a listed target would have called back.
  StepFor(F(3));
  EXPECT_TRUE(Done().empty());
}

// Three shakes of 0.5 s would run until 2.0 s after a 0.5 s delay. The action time ends at 1.5 s,
// so the shake is completed early and the node returns to its starting point.
TEST_F(MovementTest, AFiniteShakeIsCutOffAtTheActionTimeAndAnEndlessOneShakesOn) {
  ActionController& act = Act();
  act.actionType = ActionType::Shake;
  act.goCamera = NodeAt("Movement/B").ref();
  act.timeDuration = 0.5f;
  act.valueVectorTo = {1, 1, 0};
  act.vibrato = 20;
  act.randomness = 90;
  act.countLoop = 3;
  act.timeAction = 1;  // shorter than three shakes
  act.OnAction();
  StepTo(At_(1.25));
  // During the third shake's lead-up the tween handle is still live, so the cut at 1.5 s really
  // ends something.
  EXPECT_TRUE(act.Tweener());
  StepTo(At_(1.5));
  EXPECT_EQ(Done(), Frames{At_(1.5)});
  EXPECT_VEC_NEAR(Pos("Movement/B"), (eng::Vec3{1, 1, 0}));  // completed: back where it started
  StepFor(10);
  EXPECT_VEC_NEAR(Pos("Movement/B"), (eng::Vec3{1, 1, 0}));

  Done().clear();
  // For an endless shake the action time still decides when the callbacks run, but it no longer
  // ends the tween.
  act.countLoop = -1;
  start_ = world_.frame_count();
  act.OnAction();
  StepTo(At_(1.5));
  EXPECT_EQ(Done(), Frames{At_(1.5)});
  // Motion is looked for over 20 frames, since a shaking node may pass close to its rest position
  // on a single one.
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    world_.step();
    const eng::Vec3 p = Pos("Movement/B");
    moved = moved || std::abs(p.x - 1) > 1e-3f || std::abs(p.y - 1) > 1e-3f;
  }
  EXPECT_TRUE(moved);
}

TEST_F(MovementTest, ZoomCameraTweensToTheMainSizePlusTheOffsetAndCallsBackAfterItsTime) {
  eng::Camera& camera = NodeAt("Movement/Done").add_component<eng::Camera>();
  camera.set_orthographic_size(5);
  // The manager lives on the stack and is registered as the world's instance. The pointer has to
  // be reset before the test returns, because the fixture's world outlives this object.
  Quorvel::Dravik::GameManager manager;
  manager.mainCameraOthorSize = 10;
  Quorvel::Dravik::GameManager::instance(world_) = &manager;
  Act().actionType = ActionType::ZoomCamera;
  Act().currentCamera = camera.ref<eng::Camera>();
  Act().valueFloatTo = -2;
  Act().OnAction();
  StepTo(At_(1.5));
  Quorvel::Dravik::GameManager::instance(world_) = nullptr;
  // The target is the manager's size plus the offset, 10 - 2 = 8; the camera's own starting size
  // of 5 plays no part in it.
  EXPECT_NEAR(camera.orthographic_size(), 8.0f, 1e-4);
  EXPECT_EQ(Done(), Frames{At_(1.5)});
}

TEST_F(MovementTest, FadeSceneFadesThePanelInThenOutFromHalfASecondAndCallsBackAfterItsTime) {
  eng::Node& hub = world_.create_node("Hub");
  eng::Node& panel = hub.create_child("Panel");
  eng::Image& image = panel.add_component<eng::Image>();
  image.set_color({0, 0, 0, 0});
  // The panel starts inactive and transparent, so the action has to activate it as well as fade
  // it.
  panel.set_active(false);
  auto& menu = hub.add_component<Quorvel::Dravik::Menu>();
  menu.panel = panel.ref();
  Act().actionType = ActionType::FadeScene;
  // The fade is over 1 s after the step, but the callback waits for the full action time: 0.5 + 2
  // = 2.5 s.
  Act().timeAction = 2;
  Act().OnAction();
  StepTo(At_(0.5));
  EXPECT_TRUE(panel.active_self());
  StepTo(At_(1.0));
  EXPECT_NEAR(image.color().a, 1.0f, 1e-4);  // in, then fading out from 0.5 s after the step
  EXPECT_TRUE(panel.active_self());
  StepTo(At_(1.5));
  EXPECT_FALSE(panel.active_self());  // faded out
  EXPECT_TRUE(Done().empty());
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(2.5)});
}

// Here no GameManager, camera or Menu is set up by the test. The visible part is skipped, yet the
// time is kept, so a chain that continues from the callbacks does not stall.
TEST_F(MovementTest, FadeSceneAndZoomWithoutTheirScreensStillCallBackAfterTheirTime) {
  for (ActionType type : {ActionType::FadeScene, ActionType::ZoomCamera}) {
    SCOPED_TRACE(static_cast<int>(type));
    Act().actionType = type;
    Act().timeAction = 2;
    Done().clear();
    start_ = world_.frame_count();
    Act().OnAction();
    StepTo(At_(3));
    EXPECT_EQ(Done(), Frames{At_(2.5)});
  }
}

TEST_F(MovementTest, NoneAndUnknownTypesNeverCallBack) {
  // The integers are cast straight to the enum. All three starts go to the same component, and the
  // 3 s wait outlasts the 1.5 s after which a Move would have called back.
  for (int type : {26, 27, -1}) {
    Act().actionType = static_cast<ActionType>(type);
    Act().OnAction();
  }
  StepFor(F(3));
  EXPECT_TRUE(Done().empty());
  EXPECT_VEC_NEAR(Pos("Movement/B"), (eng::Vec3{1, 1, 0}));
}

// The stop comes before any start and holds across frames, since the first frame has already run.
// ResetAction() only lifts it; the action needs a new OnAction() to run.
TEST_F(MovementTest, AStoppedActionIgnoresOnActionUntilItIsReset) {
  Act().StopAction();
  Act().OnAction();
  StepTo(At_(2));
  EXPECT_TRUE(Done().empty());
  EXPECT_VEC_NEAR(Pos("Movement/B"), (eng::Vec3{1, 1, 0}));
  Act().ResetAction();
  start_ = world_.frame_count();
  Act().OnAction();
  StepTo(At_(2));
  EXPECT_EQ(Done(), Frames{At_(1.5)});
}

// The second start comes at 0.5 s, as the first sequence ends its delay. Each keeps its own
// timing, so the callbacks come at 1.5 s and at 0.5 + 1.5 = 2.0 s, while Sequence() refers to the
// later one only.
TEST_F(MovementTest, StartingAgainReplacesTheSequenceHandleAndTheEarlierOneRunsOn) {
  Act().OnAction();
  const eng::TweenId first = Act().Sequence();
  StepTo(At_(0.5));
  Act().OnAction();
  EXPECT_NE(Act().Sequence(), first);
  StepTo(At_(2.5));
  EXPECT_EQ(Done(), (Frames{At_(1.5), At_(2.0)}));
}

TEST_F(ActionTest, AnAuthoredChainRunsEachActionFromTheCallbacksOfTheOneBefore) {
  Load("Chain");
  // Load() is used instead of Begin() so that Hero can be hidden before the first frame; the start
  // frame is then taken by hand.
  NodeAt("Chain/Hero").set_active(false);
  world_.step();
  const std::int64_t start = world_.frame_count();
  At("Chain/Show").OnAction();
  StepTo(start + F(0.25));
  EXPECT_TRUE(NodeAt("Chain/Hero").active_self());
  StepTo(start + F(0.75));  // Walk starts now: its callbacks run 2 s later
  EXPECT_VEC_NEAR(Pos("Chain/Hero"), (eng::Vec3{0, 0, 0}));
  // Walk begins at 0.75 s and its callbacks are due 2 s later, on frame 165; the frame before must
  // still be empty.
  StepTo(start + F(2.75) - 1);
  EXPECT_TRUE(MarkAt("Chain/Done").frames.empty());
  StepTo(start + F(2.75));
  EXPECT_VEC_NEAR(Pos("Chain/Hero"), (eng::Vec3{6, 0, 0}));
  EXPECT_EQ(MarkAt("Chain/Done").frames, Frames{start + F(2.75)});
  EXPECT_TRUE(At("Chain/Show").HasStopped());  // the last call of the chain stopped the first action
}

}  // namespace
}  // namespace actions_test
