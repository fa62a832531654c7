#include "game/analytics/FirebaseGateway.h"

#include <optional>

#include "game/analytics/GameLink.h"
#include "game/analytics/RemoteConfigsManager.h"
#include "game/foundation/GameContext.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace {
// The outcome lands in the game manager's flag; without a manager there is no one to tell.
void SetReady(eng::World& world, bool ready) {
  if (GameFacts* game = detail::Game(world)) game->SetFirebaseAppIsReady(ready);
}
}  // namespace

const std::string& FirebaseGateway::deviceUniqueIdentifier(eng::World& world) {
  // Asked once per World: the device does not change while it runs.
  auto& known = Dravik::GameContext::Of(world).deviceUniqueIdentifier;
  if (!known) {
    eng::ServiceHub* hub = detail::Services(world);
    known = hub ? hub->device().unique_identifier() : std::string();
  }
  return *known;
}

void FirebaseGateway::InitializeFirebase(eng::World& world, bool isProductionMode) {
  eng::ServiceHub* hub = detail::Services(world);
  if (!hub) {
    SetReady(world, false);
    return;
  }
  eng::Analytics& analytics = hub->analytics();
  analytics.set_log_level(isProductionMode ? 4 : 1);
  analytics.check_dependencies([&world, &analytics](eng::DependencyStatus status) {
    if (status != eng::DependencyStatus::Available) {
      SetReady(world, false);
      return;
    }
    analytics.start_app();
    InitAnalyticsParams(world);
    Config::RemoteConfigsManager::InitDefaultConfigs(world);
    SetReady(world, true);
  });
}

void FirebaseGateway::InitAnalyticsParams(eng::World& world) {
  eng::ServiceHub* hub = detail::Services(world);
  if (!hub) return;
  hub->analytics().set_collection_enabled(true);
  hub->analytics().set_user_id(deviceUniqueIdentifier(world));
}

}  // namespace Quorvel::Analytics
