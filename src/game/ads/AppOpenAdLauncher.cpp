#include "game/ads/AppOpenAdLauncher.h"

#include "game/ads/AppOpenAdManager.h"
#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Ads {

void AppOpenAdLauncher::awake() {
  eng::ServiceHub* hub = Analytics::detail::Services(world());
  if (!hub) return;
  // Whatever the outcome of the start-up, the first loading cycle begins.
  hub->app_open_ads().initialize([&world = world()] { AppOpenAdManager::Instance(world).LoadAd(); });
}

void AppOpenAdLauncher::on_application_pause(bool paused) {
  if (paused) return;
  AppOpenAdManager& manager = AppOpenAdManager::Instance(world());
  if (manager.ShouldShowAdAfterResume()) manager.ShowAdIfAvailable();
}

}  // namespace Quorvel::Ads
