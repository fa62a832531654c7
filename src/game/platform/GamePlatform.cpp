/*
 * Holds one process-wide platform object, default-built on first use; Bind overwrites its
 * contents.
 */
#include "game/platform/GamePlatform.h"

namespace Quorvel::Dravik {

GamePlatform& GamePlatform::Current() {
  static GamePlatform bound;
  return bound;
}

void GamePlatform::Bind(const GamePlatform& platform) { Current() = platform; }

}  // namespace Quorvel::Dravik
