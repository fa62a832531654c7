// One entry of the level list, with its marks.
#pragma once
#include <cstdint>

namespace Quorvel::Dravik {

struct Level {
  std::int32_t id = -1;     // 0-based level index
  bool passed = false;      // the level has been won
  bool inProgress = false;  // the current level (set only through LevelManager::UpdateCurrentLevel)
  bool unlocked = false;    // the player may start it

  void Win() { passed = true; }
  void Unlock() { unlocked = true; }
};

}  // namespace Quorvel::Dravik
