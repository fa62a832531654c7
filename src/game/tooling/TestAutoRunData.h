// The repeat target of the play-through recorder, carried across the reload of the test scene that
// its next-stage button triggers.
#pragma once
#include "game/foundation/GameContext.h"

namespace Quorvel::Dravik {

struct TestAutoRunData {
  TestAutoRunData() = delete;
  static inline WorldLocal<bool> OnNextStage{false};
  static inline WorldLocal<int> repeatLevelId{-1};  // 1-based
  static inline WorldLocal<int> repeatStageId{-1};  // 1-based
};

}  // namespace Quorvel::Dravik
