/*
 * Invokes the authored callbacks at most once per round: enabling and the start signal both try to
 * run them, while disabling and the stop signal clear the flag that blocks a repeat.
 */
#include "game/actions/ActionLoopController.h"

#include "game/foundation/Signals.h"

namespace Quorvel::Dravik {

void ActionLoopController::on_enable() {
  subscriptions().add(
      Signals::Get<StartAnimationEvent>(world()).AddListener<&ActionLoopController::OnStartAnimation>(this));
  subscriptions().add(
      Signals::Get<StopAnimationEvent>(world()).AddListener<&ActionLoopController::OnStopAnimation>(this));
  StartStep();
}

// Clearing the flag lets the next enable run the chain again.
void ActionLoopController::on_disable() { hasStarted = false; }

void ActionLoopController::OnStartAnimation() { StartStep(); }

// The running actions go on; only the next start runs the chain again.
void ActionLoopController::OnStopAnimation() { hasStarted = false; }

void ActionLoopController::StartStep() {
  if (!PlayOnAwake || hasStarted) return;
  CallBackEvent.invoke();
  hasStarted = true;
}

}  // namespace Quorvel::Dravik
