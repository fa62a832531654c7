// Freezes a set of skeleton animations when the game stops the characters and lets them run again
// at normal speed when it starts them.
#pragma once
#include <vector>

#include "game/foundation/ZintEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class SkeletonAnimation;
}

namespace Quorvel::Dravik {

class ZintCharacterController : public eng::Component {
 public:
  std::vector<eng::Ref<eng::SkeletonAnimation>> lstAnimation;  // authored; empty entries skipped

 protected:
  void on_enable() override;

 private:
  // Bus handlers.
  void OnStartAnimation();
  void OnStopAnimation();
  void SetTimeScale(float scale);
};

}  // namespace Quorvel::Dravik
