/*
 * Passes one registry through the subsystem registration functions in a fixed order, with
 * foundation and state first and tooling last.
 */
#include "game/Register.h"

namespace Quorvel::Dravik {

void RegisterGameComponents(eng::Registry& registry) {
  RegisterFoundation(registry);
  RegisterState(registry);
  RegisterAds(registry);
  RegisterAnalytics(registry);
  RegisterActions(registry);
  RegisterAudio(registry);
  RegisterGameplay(registry);
  RegisterUi(registry);
  RegisterNotifications(registry);
  RegisterTooling(registry);
}

}  // namespace Quorvel::Dravik
