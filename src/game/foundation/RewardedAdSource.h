// The one question Utils asks the ad manager: is a rewarded video ready? The ad manager (ads/, which
// stacks above foundation) implements it and installs itself for its World when it is made.
#pragma once

#include "game/foundation/GameContext.h"

namespace Quorvel::Dravik {

class RewardedAdSource {
 public:
  [[nodiscard]] virtual bool IsRewardedVideoAvailable() = 0;

  // The World's ad manager, or nullptr before one is made.
  static inline InContext<&GameContext::rewardedAdSource> current;

 protected:
  ~RewardedAdSource() = default;
};

}  // namespace Quorvel::Dravik
