/*
 * Turns the start and stop signals into a single time scale, 1 or 0, written to each listed
 * skeleton whose reference still resolves. No earlier speed is remembered.
 */
#include "game/actions/ZintCharacterController.h"

#include "game/foundation/Signals.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace Quorvel::Dravik {

// Enabling only subscribes; the skeletons keep their current speed until a signal arrives.
void ZintCharacterController::on_enable() {
  subscriptions().add(
      Signals::Get<StartAnimationEvent>(world()).AddListener<&ZintCharacterController::OnStartAnimation>(this));
  subscriptions().add(
      Signals::Get<StopAnimationEvent>(world()).AddListener<&ZintCharacterController::OnStopAnimation>(this));
}

// Normal speed, whatever an action had set before the stop.
void ZintCharacterController::OnStartAnimation() { SetTimeScale(1.0f); }

void ZintCharacterController::OnStopAnimation() { SetTimeScale(0.0f); }

void ZintCharacterController::SetTimeScale(float scale) {
  for (const auto& animation : lstAnimation)
    if (eng::SkeletonAnimation* skeleton = animation.get()) skeleton->set_time_scale(scale);
}

}  // namespace Quorvel::Dravik
