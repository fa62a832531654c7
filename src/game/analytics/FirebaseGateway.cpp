#include "game/analytics/FirebaseGateway.h"

#include <optional>

#include "game/analytics/GameLink.h"
#include "game/analytics/RemoteConfigsManager.h"
#include "game/foundation/GameContext.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace {
// The outcome lands in the game manager's flag; without a manager there is no one to tell.
void SetReady(bool ready) {
  if (GameFacts* game = detail::Game()) game->SetFirebaseAppIsReady(ready);
}
}  // namespace

const std::string& FirebaseGateway::deviceUniqueIdentifier() {
  // Asked once per World: the device does not change while it runs.
  auto& known = Dravik::GameContext::Current().deviceUniqueIdentifier;
  if (!known) {
    eng::ServiceHub* hub = detail::Services();
    known = hub ? hub->device().unique_identifier() : std::string();
  }
  return *known;
}

void FirebaseGateway::InitializeFirebase(bool isProductionMode) {
  eng::ServiceHub* hub = detail::Services();
  if (!hub) {
    SetReady(false);
    return;
  }
  eng::Analytics& analytics = hub->analytics();
  analytics.set_log_level(isProductionMode ? 4 : 1);
  analytics.check_dependencies([&analytics](eng::DependencyStatus status) {
    if (status != eng::DependencyStatus::Available) {
      SetReady(false);
      return;
    }
    analytics.start_app();
    InitAnalyticsParams();
    Config::RemoteConfigsManager::InitDefaultConfigs();
    SetReady(true);
  });
}

void FirebaseGateway::InitAnalyticsParams() {
  eng::ServiceHub* hub = detail::Services();
  if (!hub) return;
  hub->analytics().set_collection_enabled(true);
  hub->analytics().set_user_id(deviceUniqueIdentifier());
}

}  // namespace Quorvel::Analytics
