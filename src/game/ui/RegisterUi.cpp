#include "game/Register.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

void RegisterUi(eng::Registry& /*registry*/) {}

}  // namespace Quorvel::Dravik
