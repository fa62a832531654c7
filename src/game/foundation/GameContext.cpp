#include "game/platform/GamePlatform.h"

namespace Quorvel::Dravik {

void GamePlatform::Bind(const GamePlatform& platform) { Current() = platform; }

}  // namespace Quorvel::Dravik
