#include "game/Register.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

void RegisterGameplay(eng::Registry& /*registry*/) {}

}  // namespace Quorvel::Dravik
