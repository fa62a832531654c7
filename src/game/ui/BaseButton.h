// The press animation and click sound shared by the game's buttons: a 0.1 s bump, then the
// authored completion list. Clicks during the bump are ignored.
#pragma once
#include "platform/core/Component.h"
#include "platform/data/CallbackList.h"

namespace Quorvel::Dravik {

class BaseButton : public eng::Component {
 public:
  // Wired to the button's own click.
  void ButtonClick();

  [[nodiscard]] bool IsAnimRun() const { return isAnimRun; }

  eng::CallbackList completedAnimCallback;  // invoked when the press animation ends
  float percentScale = 110;                 // size during the press, in percent of the resting size
  bool isbtnSound = false;                  // true: the button is silent

 private:
  bool isAnimRun = false;
};

}  // namespace Quorvel::Dravik
