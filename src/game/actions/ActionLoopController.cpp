#include "game/actions/ActionLoopController.h"

#include "game/foundation/Signals.h"

namespace Quorvel::Dravik {

void ActionLoopController::on_enable() {
  startAnimationEvent = &Signals::Get<StartAnimationEvent>();
  stopAnimationEvent = &Signals::Get<StopAnimationEvent>();
  startAnimationEvent->AddListener<&ActionLoopController::OnStartAnimation>(this);
  stopAnimationEvent->AddListener<&ActionLoopController::OnStopAnimation>(this);
  StartStep();
}

void ActionLoopController::on_disable() {
  hasStarted = false;
  if (startAnimationEvent) startAnimationEvent->RemoveListener<&ActionLoopController::OnStartAnimation>(this);
  if (stopAnimationEvent) stopAnimationEvent->RemoveListener<&ActionLoopController::OnStopAnimation>(this);
}

void ActionLoopController::OnStartAnimation() { StartStep(); }

// The running actions go on; only the next start runs the chain again.
void ActionLoopController::OnStopAnimation() { hasStarted = false; }

void ActionLoopController::StartStep() {
  if (!PlayOnAwake || hasStarted) return;
  CallBackEvent.invoke();
  hasStarted = true;
}

}  // namespace Quorvel::Dravik
