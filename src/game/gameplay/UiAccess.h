// Reaching the screen hub from gameplay code: through its seam, so gameplay never names the screens;
// each caller does nothing when there is no hub, so a level runs headless without screens.
#pragma once

#include "game/gameplay/GameScreens.h"

namespace Quorvel::Dravik::detail {

[[nodiscard]] inline GameScreens* Hub(eng::World& world) { return GameScreens::current(world); }

}  // namespace Quorvel::Dravik::detail
