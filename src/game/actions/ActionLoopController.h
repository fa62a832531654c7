// Starts an authored chain of actions once when enabled, and again when the characters are started
// after a stop (a looping idle, a scrolling background).
#pragma once
#include "game/foundation/ZintEvents.h"
#include "platform/core/Component.h"
#include "platform/data/CallbackList.h"

namespace Quorvel::Dravik {

class ActionLoopController : public eng::Component {
 public:
  [[nodiscard]] bool HasStarted() const { return hasStarted; }

  bool PlayOnAwake = false;         // authored: when false the component does nothing
  eng::CallbackList CallBackEvent;  // authored

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  // Bus handlers.
  void OnStartAnimation();
  void OnStopAnimation();
  // Runs CallBackEvent unless it has run since the last stop.
  void StartStep();

  bool hasStarted = false;
};

}  // namespace Quorvel::Dravik
