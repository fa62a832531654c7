// Level progress, stored as compact JSON under the preference key "DataLevelNormal". Level numbers
// are 0-based indexes.
#pragma once
#include <cstdint>

namespace Quorvel::Dravik {

struct LevelData {
  std::int32_t LastProcessing = 0;    // highest unlocked level
  std::int32_t Current = 0;           // the level the player is on
  std::int32_t LastWin = -1;          // highest level won; -1 when none
  std::int32_t Count = 0;             // level count the record was last reconciled with
  std::int32_t MaxStageIndex = 0;     // highest stage index whose completion was reported
  std::int32_t playedStageIndex = 0;  // highest stage index whose option result was reported
};

}  // namespace Quorvel::Dravik
