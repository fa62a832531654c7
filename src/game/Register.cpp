#include "game/Register.h"

#include "game/analytics/AnalyticsRevenueAds.h"
#include "game/state/SectionSettings.h"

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

void RegisterPreferenceKeys(eng::PrefSchema& schema) {
  SectionSettings::RegisterKeys(schema);
  Analytics::AnalyticsRevenueAds::RegisterKeys(schema);
}

}  // namespace Quorvel::Dravik
