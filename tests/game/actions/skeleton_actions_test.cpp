// Skeleton actions: Anim, MoveCombo, FadeSpine, ChangeSkinAnim and TimeScaleAnim on a fixture
// skeleton whose "Walk" lasts 2 s, "Idle" 1 s and "Wave" 0.5 s.
#include "ActionFixture.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionController;
using Quorvel::Dravik::ActionType;
using Quorvel::Dravik::AnimType;

// Every test drives the same action node and reads its callbacks as frame numbers from the mark at
// "Skeleton/Done". The expected times fit a 0.5 s delay and a 1.5 s action time, unless a test
// sets its own.
class SkeletonTest : public ActionTest {
 protected:
  SkeletonTest() { Begin("Skeleton"); }
  ActionController& Act() { return At("Skeleton/Act"); }
  eng::SkeletonAnimation& Hero() { return At<eng::SkeletonAnimation>("Skeleton/Hero"); }
  eng::AnimationState& State() { return *Hero().state(); }
  Frames& Done() { return MarkAt("Skeleton/Done").frames; }
  // Begins another run within the same test. It drops the callback frames recorded so far and
  // moves start_ to the current frame before OnAction, so the At_ times that follow count from
  // this run and not from the first.
  void Restart() {
    Done().clear();
    start_ = world_.frame_count();
    Act().OnAction();
  }
  // Counts over the whole test, because Restart leaves the trace alone. Expected values therefore
  // grow from run to run, as 1, 2, 3 do in the missing-animation test.
  std::size_t Errors() {
    std::size_t n = 0;
    for (const auto& [kind, v] : tracer_.records) n += kind == "error";
    return n;
  }
};

TEST_F(SkeletonTest, AnEndAnimationCallsBackWhenItHasPlayedAtTheActionsTimeScale) {
  Act().timeScaleAnim = 2;
  Act().OnAction();
  StepTo(At_(0.5));
  EXPECT_FLOAT_EQ(Hero().time_scale(), 2.0f);
  ASSERT_NE(State().current(0), nullptr);
  EXPECT_EQ(State().current(0)->animation().name, "Walk");
  EXPECT_FALSE(State().current(0)->loop());
  // Stepping well past the expected end lets the comparison with a single frame also catch a
  // second callback.
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(1.5)});  // 2 s at time scale 2, after the 0.5 s delay
}

TEST_F(SkeletonTest, AnimCallsBackByItsTypeAndWithoutASkeletonAfterItsTime) {
  struct Case {
    // Held as an int so that 5, which matches neither End nor Loop, can be passed through the cast
    // below.
    int animType;
    bool skeleton;
    double callsBackAt;  // < 0: never
  };
  const Case cases[] = {
      {static_cast<int>(AnimType::End), true, 2.5},   // 0.5 + Walk's 2 s
      {static_cast<int>(AnimType::Loop), true, 2.0},  // 0.5 + timeAction
      {5, true, -1},                                  // neither: nothing at all
      {static_cast<int>(AnimType::End), false, 2.0},
      {5, false, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "animType " << c.animType << " skeleton " << c.skeleton);
    Act().animType = static_cast<AnimType>(c.animType);
    Act().animationGO = c.skeleton ? Hero().ref<eng::SkeletonAnimation>() : eng::Ref<eng::SkeletonAnimation>{};
    Restart();
    StepTo(At_(4));
    EXPECT_EQ(Done(), c.callsBackAt < 0 ? Frames{} : Frames{At_(c.callsBackAt)});
  }
  // This is read after all five cases. The three that follow the Loop case must leave track 0 as
  // it was: type 5 starts nothing, and the last two have no skeleton to play on.
  EXPECT_TRUE(State().current(0)->loop());  // the Loop case left Walk looping
}

TEST_F(SkeletonTest, StartingAnAnimationClearsTrackOneUnlessItPlaysAnOverlay) {
  Act().animType = AnimType::Loop;
  Act().HaveAnimTrack1 = true;
  Act().nameAnimTrack1 = "Wave";
  Act().isSetMixForAnim = true;
  Act().valueAnimMix = 0.3f;
  Act().OnAction();
  StepTo(At_(0.5));
  ASSERT_NE(State().current(1), nullptr);
  EXPECT_EQ(State().current(1)->animation().name, "Wave");
  EXPECT_TRUE(State().current(1)->loop());
  EXPECT_FLOAT_EQ(State().current(0)->mix_duration, 0.3f);

  Act().HaveAnimTrack1 = false;
  Act().isSetMixForAnim = false;
  Act().nameAnim = "Idle";
  Restart();
  StepTo(At_(0.5));
  // Clearing track 1 mixes it to an empty animation instead of dropping the entry, so current(1)
  // is still non-null here and has to be told apart by is_empty_animation.
  ASSERT_NE(State().current(1), nullptr);
  EXPECT_TRUE(State().current(1)->is_empty_animation());  // the overlay fades out
  EXPECT_FLOAT_EQ(State().current(1)->mix_duration, 0.1f);
  EXPECT_EQ(State().current(0)->animation().name, "Idle");
  // valueAnimMix still holds 0.3, but with isSetMixForAnim off the new entry must not take it
  // over.
  EXPECT_NE(State().current(0)->mix_duration, 0.3f);
}

TEST_F(SkeletonTest, AMissingAnimationIsIgnoredAndAnEndActionStillCallsBackAfterItsTime) {
  Act().HaveAnimTrack1 = true;
  Act().nameAnimTrack1 = "Wave";
  Act().animType = AnimType::Loop;
  Act().OnAction();  // a first overlay, which the failed start below leaves alone
  // The Loop run calls back at 0.5 + 1.5 = 2.0 s, so it is finished before the next run starts.
  StepTo(At_(2.5));

  Act().nameAnim = "Jump";  // not in the skeleton
  Act().animType = AnimType::End;
  // Scale 3 shows that the fallback wait is not divided by it: the callback is expected at 0.5 +
  // 1.5 = 2.0 s, not at 0.5 + 1.5 / 3 = 1.0 s.
  Act().timeScaleAnim = 3;
  Restart();
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(2.0)});  // timeDelay + timeAction instead of waiting forever
  EXPECT_EQ(State().current(0)->animation().name, "Walk");
  EXPECT_EQ(State().current(1)->animation().name, "Wave");  // later steps skipped
  EXPECT_FLOAT_EQ(Hero().time_scale(), 3.0f);               // the time scale was set first
  EXPECT_EQ(Errors(), 1u);

  // Frozen at time scale 0 a one-shot would never end either.
  Act().nameAnim = "Idle";
  Act().timeScaleAnim = 0;
  Restart();
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(2.0)});
  // "Idle" exists, so this second error comes from the zero time scale and not from a missing
  // name.
  EXPECT_EQ(Errors(), 2u);

  // A looping one holds nothing up, but the missing name is reported all the same.
  Act().nameAnim = "Jump";
  Act().timeScaleAnim = 1;
  Act().animType = AnimType::Loop;
  Restart();
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(2.0)});
  EXPECT_EQ(Errors(), 3u);
}

TEST_F(SkeletonTest, MoveComboMovesAndScalesTheSkeletonOverTheAnimationOrTheActionTime) {
  struct Case {
    AnimType type;
    const char* anim;
    eng::Vec3 scale;
    double callsBackAt;
  };
  const Case cases[] = {
      {AnimType::End, "Walk", {2, 2, 1}, 1.5},   // 0.5 + 2 s / time scale 2
      {AnimType::Loop, "Walk", {0, 0, 0}, 2.0},  // 0.5 + timeAction; zero scale: no scale tween
      {AnimType::End, "Jump", {0, 0, 0}, 2.0},   // missing: timeAction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anim);
    // The case before has left the node at (3, 0, 0) and perhaps scaled, so both are put back or
    // the move would have nothing to show.
    Hero().node().transform().set_local_position({0, 0, 0});
    Hero().node().transform().set_local_scale({1, 1, 1});
    Act().actionType = ActionType::MoveCombo;
    Act().animType = c.type;
    Act().nameAnim = c.anim;
    Act().timeScaleAnim = 2;
    Act().valueVectorTo = {3, 0, 0};
    Act().valueVectorTo2 = c.scale;
    Restart();
    StepTo(At_(0.5));
    // Compared as a string, since == on two const char* would compare addresses. The "Jump" case
    // is left out because its start fails and track 0 still holds the looping Walk of the case
    // before.
    if (c.anim == std::string("Walk")) {
      EXPECT_EQ(State().current(0)->loop(), c.type == AnimType::Loop);
    }
    // On the step frame the move has only begun, so the node is still at its origin.
    EXPECT_VEC_NEAR(Pos("Skeleton/Hero"), (eng::Vec3{0, 0, 0}));
    // The move lasts as long as the wait for the callback: 2 / 2 = 1 s for the one-shot Walk, and
    // the full 1.5 s, not divided by the time scale, for the other two.
    StepTo(At_(c.callsBackAt));
    EXPECT_VEC_NEAR(Pos("Skeleton/Hero"), (eng::Vec3{3, 0, 0}));
    const eng::Vec3 endScale = c.scale == eng::Vec3{} ? eng::Vec3{1, 1, 1} : c.scale;
    EXPECT_VEC_NEAR(Hero().node().transform().local_scale(), endScale);
    StepTo(At_(3));
    EXPECT_EQ(Done(), Frames{At_(c.callsBackAt)});
  }
}

TEST_F(SkeletonTest, WithoutASkeletonMoveComboCallsBackAfterTheDelayAndTimeScaleAfterItsTime) {
  Act().animationGO = {};
  Act().actionType = ActionType::MoveCombo;
  Act().OnAction();
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(0.5)});
  Act().actionType = ActionType::TimeScaleAnim;
  Restart();
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(1.5)});  // timeAction from the start; the delay is not waited
}

TEST_F(SkeletonTest, TimeScaleAndSkinChangeAtTheStepAndCallBackAfterTheActionTime) {
  Act().actionType = ActionType::TimeScaleAnim;
  Act().timeScaleAnim = 0.5f;
  Act().OnAction();
  // One frame before the delay ends the old time scale must still hold, which pins the change to
  // the step itself.
  StepTo(At_(0.5) - 1);
  EXPECT_FLOAT_EQ(Hero().time_scale(), 1.0f);
  StepTo(At_(0.5));
  EXPECT_FLOAT_EQ(Hero().time_scale(), 0.5f);
  StepTo(At_(3));
  // The wait is not stretched by the new time scale: 1.5 s divided by 0.5 would put the callback
  // at 3.5 s, beyond the last step.
  EXPECT_EQ(Done(), Frames{At_(2.0)});

  Act().actionType = ActionType::ChangeSkinAnim;
  Act().nameSkin = "Red";
  Restart();
  StepTo(At_(0.5));
  ASSERT_NE(Hero().skeleton()->skin(), nullptr);
  EXPECT_EQ(Hero().skeleton()->skin()->name, "Red");
  StepTo(At_(3));
  EXPECT_EQ(Done(), Frames{At_(2.0)});

  Act().animationGO = {};  // needs its skeleton: nothing, no callback
  Restart();
  StepTo(At_(3));
  EXPECT_TRUE(Done().empty());
}

TEST_F(SkeletonTest, FadeSpineFadesTheSkeletonAndIsNotEndedByStoppingTheAction) {
  Act().actionType = ActionType::FadeSpine;
  Act().valueFloatTo = 0;
  Act().timeAction = 1;
  Act().OnAction();
  // Half of the 1 s fade has passed after the 0.5 s delay, so alpha is halfway from 1 to 0.
  StepTo(At_(1.0));
  EXPECT_NEAR(Hero().alpha(), 0.5f, 1e-4);
  // Stopping in mid-fade must cut off neither the fade nor its callback: both still finish at 0.5
  // + 1 = 1.5 s.
  Act().StopAction();
  StepTo(At_(1.5));
  EXPECT_NEAR(Hero().alpha(), 0.0f, 1e-5);
  EXPECT_EQ(Done(), Frames{At_(1.5)});

  Act().ResetAction();
  Act().animationGO = {};
  Restart();
  StepTo(At_(3));
  EXPECT_TRUE(Done().empty());
}

}  // namespace
}  // namespace actions_test
