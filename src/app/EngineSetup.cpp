#include "app/EngineSetup.h"

#include "game/Register.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace app {

void register_engine(eng::Resources& /*resources*/, eng::Registry& registry) {
  Quorvel::Dravik::RegisterGameComponents(registry);
}

void attach_engine(eng::World& /*world*/) {}

}  // namespace app
