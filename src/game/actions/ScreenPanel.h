// The screen hub's fade panel as the actions see it. The hub (ui/, which stacks above actions)
// implements it and installs itself for its World; without one, the fades do nothing.
#pragma once

#include "game/foundation/GameContext.h"

namespace Quorvel::Dravik {

class ScreenPanel {
 public:
  virtual void FadeInPanel(float value) = 0;
  virtual void FadeOutPanel() = 0;

  // The World's hub, or nullptr while it has none.
  static inline InContext<&GameContext::screenPanel> current;

 protected:
  ~ScreenPanel() = default;
};

}  // namespace Quorvel::Dravik
