#include "game/ads/AppOpenAdLauncher.h"

#include "game/ads/AppOpenAdManager.h"
#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Ads {

void AppOpenAdLauncher::awake() {
  eng::ServiceHub* hub = Analytics::detail::Services();
  if (!hub) return;
  // Whatever the outcome of the start-up, the first loading cycle begins.
  hub->app_open_ads().initialize([] { AppOpenAdManager::Instance().LoadAd(); });
}

void AppOpenAdLauncher::on_application_pause(bool paused) {
  if (paused) return;
  AppOpenAdManager& manager = AppOpenAdManager::Instance();
  if (manager.ShouldShowAdAfterResume()) manager.ShowAdIfAvailable();
}

}  // namespace Quorvel::Ads
