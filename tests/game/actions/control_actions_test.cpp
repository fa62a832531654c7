// Control of actions (StopAction, ResetAction, KillAll, the first frame and destruction) and the
// background loop.
#include <string>

#include "ActionFixture.h"
#include "platform/tween/Tweens.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionController;
using Quorvel::Dravik::ActionType;

// Begin() runs the first frame before a test body starts. That matters for the stop tests, because
// the first frame clears a stop made before it. Times given to At_() count from that frame.
class ControlTest : public ActionTest {
 protected:
  ControlTest() { Begin("Control"); }
  ActionController& Act(const std::string& name) { return At("Control/" + name); }
  // Returned by reference, so a test can clear the recorded frames between two phases.
  Frames& Done() { return MarkAt("Control/Done").frames; }
  Frames& ControlDone() { return MarkAt("Control/ControlDone").frames; }
};

// The move takes Box from x 0 to 4 in two seconds, so it stands at 2 after one. StopAction()
// completes the sequence inside the call: the end position and the callback frame are checked
// without another step.
TEST_F(ControlTest, StoppingARunningMoveBringsItToItsEndAndRunsItsCallbacksAtOnce) {
  Act("Mover").OnAction();
  StepTo(At_(1));
  EXPECT_VEC_NEAR(Pos("Control/Box"), (eng::Vec3{2, 0, 0}));
  Act("Mover").StopAction();
  EXPECT_VEC_NEAR(Pos("Control/Box"), (eng::Vec3{4, 0, 0}));
  EXPECT_EQ(Done(), Frames{At_(1)});
  EXPECT_FALSE(Act("Mover").Sequence());
  EXPECT_TRUE(Act("Mover").HasStopped());

  // Box is put back at the origin so that a second move, if the stopped action started one, would
  // be visible.
  NodeAt("Control/Box").transform().set_local_position({0, 0, 0});
  Act("Mover").OnAction();  // stopped: nothing
  StepTo(At_(4));
  EXPECT_VEC_NEAR(Pos("Control/Box"), (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(Done().size(), 1u);
}

// Stopper acts on its target 0.2 s after it starts, which is frame 12, and its own callbacks
// follow at 0.5 s. The frame before, 11, must still show the mover running.
TEST_F(ControlTest, StopAndResetActionsActOnTheirTargetAtTheStep) {
  Act("Mover").OnAction();
  Act("Stopper").OnAction();
  StepTo(At_(0.2) - 1);
  EXPECT_FALSE(Act("Mover").HasStopped());
  StepTo(At_(0.2));
  EXPECT_TRUE(Act("Mover").HasStopped());
  EXPECT_EQ(Done(), Frames{At_(0.2)});  // the stopped move completed
  StepTo(At_(1));
  EXPECT_EQ(ControlDone(), Frames{At_(0.5)});

  // The reset's callbacks start the mover again; without delay or time its step and callbacks come
  // on the next frame's tween step.
  ControlDone().clear();
  NodeAt("Control/Box").transform().set_local_position({0, 0, 0});
  const std::int64_t reset = world_.frame_count();
  Act("Resetter").OnAction();
  StepTo(reset + 1);
  EXPECT_FALSE(Act("Mover").HasStopped());
  EXPECT_EQ(ControlDone(), Frames{reset + 1});
  // The mover restarts on frame reset + 1 and needs 2 s, or 120 frames, so its second callback is
  // due on reset + 121.
  StepTo(reset + 1 + F(2));
  EXPECT_VEC_NEAR(Pos("Control/Box"), (eng::Vec3{4, 0, 0}));
  EXPECT_EQ(Done(), (Frames{At_(0.2), reset + 1 + F(2)}));
}

// With a target, Stopper calls back at 0.5 s and Resetter on the next frame, so two seconds of
// silence prove that the callbacks are dropped and not just late.
TEST_F(ControlTest, StopAndResetWithoutATargetDoNothingAndNeverCallBack) {
  for (const char* name : {"Stopper", "Resetter"}) {
    Act(name).targetAction = {};
    Act(name).OnAction();
  }
  StepTo(At_(2));
  EXPECT_TRUE(ControlDone().empty());
}

// A timed action is stopped differently from a move: its pending step is dropped and its callbacks
// do not run, whereas a running sequence is completed and does call back.
TEST_F(ControlTest, StoppingCancelsThePendingStepsOfATimedAction) {
  ActionController& act = Act("Mover");
  act.actionType = ActionType::Active;
  act.valueBoolTo = false;
  act.timeDelay = 0.5f;
  act.OnAction();
  // Frame 15 lies inside the 30-frame delay, so the step that would switch Box off has not
  // happened yet.
  StepTo(At_(0.25));
  act.StopAction();
  StepTo(At_(3));
  EXPECT_TRUE(NodeAt("Control/Box").active_self());
  EXPECT_TRUE(Done().empty());
}

TEST_F(ControlTest, KillAllEndsEveryTweenWithoutItsCompletion) {
  eng::Node& other = world_.create_node("Screen");
  bool screenCompleted = false;
  // This tween belongs to no action; it shows that the kill reaches everything in the world's
  // tweens, not just what the action components started.
  eng::tweens(world_).local_move(other, {0, 9, 0}, 2).on_complete([&] { screenCompleted = true; });
  Act("Mover").OnAction();
  Act("Killer").OnAction();
  StepTo(At_(0.5));
  const eng::Vec3 killedAt = Pos("Control/Box");
  // Half a second of a 2 s move over 4 units is about x = 1. The loose bound only proves that Box
  // was moving before it was killed; the exact spot is saved and compared later.
  EXPECT_GT(killedAt.x, 0.5f);
  StepTo(At_(3));
  EXPECT_VEC_NEAR(Pos("Control/Box"), killedAt);
  EXPECT_LT(other.transform().local_position().y, 9.0f);
  EXPECT_FALSE(screenCompleted);
  EXPECT_TRUE(Done().empty());
  // Killer's own callbacks still arrive, so they do not depend on a tween that its kill would have
  // ended.
  EXPECT_EQ(ControlDone(), Frames{At_(1.0)});
}

// Destruction takes effect at the end of the next step, not inside destroy(). The callback list is
// therefore still empty after the call, and the completion is recorded one frame later, with Box
// at its end position.
TEST_F(ControlTest, DestroyingAnActionStopsItAndCompletesItsSequence) {
  Act("Mover").OnAction();
  StepTo(At_(1));
  world_.destroy(NodeAt("Control/Mover"));
  EXPECT_TRUE(Done().empty());
  world_.step();  // destroyed at the end of this frame
  EXPECT_VEC_NEAR(Pos("Control/Box"), (eng::Vec3{4, 0, 0}));
  EXPECT_EQ(Done(), Frames{At_(1) + 1});
  StepTo(At_(4));
  EXPECT_EQ(Done().size(), 1u);
}

// Built on ActionTest with Load() alone, since ControlTest would already have run the first frame
// and the stop has to come before it.
TEST_F(ActionTest, TheFirstFrameClearsAStopMadeBeforeIt) {
  Load("Control");
  ActionController& mover = At("Control/Mover");
  mover.StopAction();
  EXPECT_TRUE(mover.HasStopped());
  world_.step();
  EXPECT_FALSE(mover.HasStopped());
}

// --- background loop ---

class StripTest : public ActionTest {
 protected:
  StripTest() { Begin("Strip"); }
  ActionController& Loop() { return At("Strip/Loop"); }
  eng::Node& Tiles() { return NodeAt("Strip/Tiles"); }
  Frames& Done() { return MarkAt("Strip/Done").frames; }
  // Child names in sibling order, each followed by a space, so expected strings end with one too.
  std::string Order() {
    std::string names;
    for (std::size_t i = 0; i < Tiles().child_count(); ++i) names += Tiles().child(i)->name() + " ";
    return names;
  }
  eng::Vec3 Tile(std::size_t i) { return Tiles().child(i)->transform().local_position(); }
};

TEST_F(StripTest, EachCycleScrollsOneTileThenSnapsBackAndMovesTheFirstTileToTheEnd) {
  Loop().OnAction();
  EXPECT_VEC_NEAR(Loop().valueVectorTo, (eng::Vec3{5, 0, 0}));  // the container's start
  EXPECT_VEC_NEAR(Tile(0), (eng::Vec3{0, 1, 0}));               // laid out along x, own y kept
  EXPECT_VEC_NEAR(Tile(1), (eng::Vec3{10, 2, 0}));
  EXPECT_VEC_NEAR(Tile(2), (eng::Vec3{20, 3, 0}));
  StepTo(At_(0.5));
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), (eng::Vec3{5, 0, 0}));
  StepTo(At_(1.0));
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), (eng::Vec3{0, 0, 0}));  // Linear, half way
  StepTo(At_(1.5));
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), (eng::Vec3{5, 0, 0}));
  EXPECT_EQ(Order(), "T1 T2 T0 ");
  // The tile that moved to the end takes slot 2, at 2 * 10 = 20 along the scroll axis, and keeps
  // its own y of 1.
  EXPECT_VEC_NEAR(Tile(2), (eng::Vec3{20, 1, 0}));  // the former first tile
  EXPECT_TRUE(Done().empty());
  StepTo(At_(2.0));  // the second cycle repeats the delay
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), (eng::Vec3{5, 0, 0}));
  StepTo(At_(4));
  EXPECT_EQ(Order(), "T2 T0 T1 ");
  EXPECT_EQ(Done(), Frames{At_(3.0)});
}

TEST_F(StripTest, AVerticalEndlessLoopCallsBackAtOnceAndScrollsOnUntilStopped) {
  Loop().actionType = ActionType::BgLoopY;
  Loop().valueIntTo = -1;
  // Without a delay a cycle lasts just 1 s, so at 0.5 s the container has gone 5 of its 10 units
  // down.
  Loop().timeDelay = 0;
  Loop().OnAction();
  EXPECT_EQ(Done(), Frames{start_});                // right after starting, before any frame
  EXPECT_VEC_NEAR(Tile(1), (eng::Vec3{0, 10, 0}));  // own x kept
  StepTo(At_(0.5));
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), (eng::Vec3{5, -5, 0}));
  StepTo(At_(5.5));
  // Five moves of the first tile to the end of a three-tile strip leave the same order as two,
  // because 5 mod 3 is 2.
  EXPECT_EQ(Order(), "T2 T0 T1 ");  // five cycles
  Loop().StopAction();
  // The stop comes half way through the sixth cycle. Unlike a stopped move, the strip stays where
  // it is and is not brought to the end of its cycle.
  const eng::Vec3 stoppedAt = Tiles().transform().local_position();
  StepTo(At_(8));
  EXPECT_VEC_NEAR(Tiles().transform().local_position(), stoppedAt);
  EXPECT_EQ(Done().size(), 1u);
}

TEST_F(StripTest, WithoutAContainerTheLoopDoesNothing) {
  // An endless loop normally calls back at once, so the empty list shows that a missing container
  // ends the action before that point.
  Loop().goCamera = {};
  Loop().valueIntTo = -1;
  Loop().OnAction();
  StepTo(At_(4));
  EXPECT_TRUE(Done().empty());
  // The authored position is untouched; laying the tiles out would have put the first one at x =
  // 0.
  EXPECT_VEC_NEAR(Tile(0), (eng::Vec3{3, 1, 0}));
}

}  // namespace
}  // namespace actions_test
