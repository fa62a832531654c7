// Characters freezing and resuming on the bus, and action chains that start again after a stop.
#include "ActionFixture.h"
#include "game/actions/ActionLoopController.h"
#include "game/actions/ZintCharacterController.h"
#include "game/foundation/Signals.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionLoopController;
using Quorvel::Dravik::Signals;
using Quorvel::Dravik::StartAnimationEvent;
using Quorvel::Dravik::StopAnimationEvent;

// Load() without a step: the components are enabled but have not had their first frame, so a test
// that needs it steps the world itself.
class ListenersTest : public ActionTest {
 protected:
  ListenersTest() { Load("Listeners"); }
  // The listeners run inside Dispatch(), which is why the tests check their effect without
  // stepping in between.
  void Stop() { Signals::Get<StopAnimationEvent>(world_).Dispatch(); }
  void Start() { Signals::Get<StartAnimationEvent>(world_).Dispatch(); }
  eng::SkeletonAnimation& Skeleton(const char* name) {
    return At<eng::SkeletonAnimation>(std::string("Listeners/") + name);
  }
  std::size_t Runs() { return MarkAt("Listeners/Runs").frames.size(); }
};

TEST_F(ListenersTest, CharactersFreezeOnStopAndRunAtNormalSpeedOnStart) {
  world_.step();
  EXPECT_FLOAT_EQ(Skeleton("Hero").time_scale(), 0.5f);
  Stop();
  EXPECT_FLOAT_EQ(Skeleton("Hero").time_scale(), 0.0f);
  EXPECT_FLOAT_EQ(Skeleton("Sidekick").time_scale(), 0.0f);
  // The animation time is saved while frozen and serves twice: it must not move during the stop,
  // and it is the base for measuring the speed after the start.
  const float frozenAt = Skeleton("Hero").state()->current(0)->animation_time();
  StepFor(30);
  EXPECT_FLOAT_EQ(Skeleton("Hero").state()->current(0)->animation_time(), frozenAt);
  Start();
  EXPECT_FLOAT_EQ(Skeleton("Hero").time_scale(), 1.0f);  // not the 0.5 it had before the stop
  EXPECT_FLOAT_EQ(Skeleton("Sidekick").time_scale(), 1.0f);
  StepFor(30);
  // Thirty frames are 0.5 s. At normal speed the animation gains all of it, while the earlier
  // scale of 0.5 would have gained 0.25.
  EXPECT_NEAR(Skeleton("Hero").state()->current(0)->animation_time(), frozenAt + 0.5f, 1e-3);
}

// Deactivating the node has to remove the subscription and reactivating it has to add it again;
// the same Stop() is ignored first and obeyed afterwards.
TEST_F(ListenersTest, ADisabledCharacterControllerNoLongerHearsTheBus) {
  NodeAt("Listeners/Characters").set_active(false);
  Stop();
  EXPECT_FLOAT_EQ(Skeleton("Hero").time_scale(), 0.5f);
  NodeAt("Listeners/Characters").set_active(true);
  Stop();
  EXPECT_FLOAT_EQ(Skeleton("Hero").time_scale(), 0.0f);
}

// Starts only count after a stop. Stop() clears HasStarted() without running anything, the next
// Start() runs the actions and sets it again, and the one after that is ignored, which leaves two
// runs in total.
TEST_F(ListenersTest, ALoopControllerRunsOnEnableAndAgainOnlyOnAStartAfterAStop) {
  EXPECT_EQ(Runs(), 1u);  // when its node became active; the one without PlayOnAwake never runs
  Start();
  Start();
  EXPECT_EQ(Runs(), 1u);
  Stop();
  EXPECT_FALSE(At<ActionLoopController>("Listeners/Idle").HasStarted());
  EXPECT_EQ(Runs(), 1u);
  Start();
  Start();
  EXPECT_EQ(Runs(), 2u);
}

// Reactivation is enough for a new run; no stop is needed in between, although the controller had
// already started once.
TEST_F(ListenersTest, DeactivatingAndReactivatingALoopControllerRunsItAgain) {
  NodeAt("Listeners/Idle").set_active(false);
  Start();  // not listening while inactive
  EXPECT_EQ(Runs(), 1u);
  NodeAt("Listeners/Idle").set_active(true);
  EXPECT_EQ(Runs(), 2u);
}

}  // namespace
}  // namespace actions_test
