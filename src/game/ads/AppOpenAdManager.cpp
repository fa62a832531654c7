/*
 * Runs a load, hold and show cycle around a single ad slot. A load that succeeds fills the slot
 * and may show the ad at once over the loading screen; otherwise the ad waits until a resume asks
 * for it. Dismissal or a failed presentation empties the slot and starts the next load. The SDK
 * callbacks capture this object, which the World's GameContext owns.
 */
#include "game/ads/AppOpenAdManager.h"

#include <memory>

#include "game/analytics/GameLink.h"
#include "game/analytics/RemoteConfigsManager.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Ads {

namespace {
constexpr double kMaxAgeHours = 4.0;
}  // namespace

AppOpenAdManager& AppOpenAdManager::Instance(eng::World& world) {
  auto& slot = Dravik::GameContext::Of(world).appOpenAdManager;
  if (!slot) slot.reset(new AppOpenAdManager(world));
  return *slot;
}

// Without services the clock reads 0.
double AppOpenAdManager::Now() const {
  eng::ServiceHub* hub = Analytics::detail::Services(world_);
  return hub ? hub->device().clock_seconds() : 0.0;
}

// The age limit is exclusive: an ad loaded at second 1000 is still available at 15399, but at
// 15400 its age is exactly 4 hours and it is refused.
bool AppOpenAdManager::IsAdAvailable() const { return ad.has_value() && (Now() - loadTime) / 3600.0 < kMaxAgeHours; }

void AppOpenAdManager::LoadAd() {
  // Without a game manager a test build cannot be told apart, so nothing loads.
  const Analytics::GameFacts* game = Analytics::detail::Game(world_);
  if (!game || game->GetIsTestApp()) return;
  LoadAOA();
}

void AppOpenAdManager::LoadAOA() {
  eng::ServiceHub* hub = Analytics::detail::Services(world_);
  if (!hub) return;
  const char* name = tierIndex == 2 ? "ID_TIER_2" : tierIndex == 3 ? "ID_TIER_3" : "ID_TIER_1";
  hub->app_open_ads().load(hub->build_setting(name), eng::ScreenOrientation::Portrait,
                           [this](std::optional<eng::AppOpenAd> loaded, const std::string&) { OnLoaded(loaded); });
}

// Handles both outcomes of a load. With each tier failing, tierIndex goes 1, 2, 3 and then 4,
// which requests nothing and resets it to 1. A success also resets it, so the next cycle starts at
// tier 1.
void AppOpenAdManager::OnLoaded(std::optional<eng::AppOpenAd> loaded) {
  if (loaded) {
    tierIndex = 1;
    ad = loaded;
    loadTime = Now();
    // The ad and its load time must be stored before this point, because ShowAdIfAvailable checks
    // both.
    if (ShouldShowAdWhileOpen()) {
      ShowAdIfAvailable();
      showFirstOpen = true;
    }
    return;
  }
  // One cycle tries each tier once, then stops until something starts a new one.
  ++tierIndex;
  if (tierIndex < 4) {
    LoadAOA();
  } else {
    tierIndex = 1;
  }
}

// The minimum is inclusive: with a remote value of 3, the third open qualifies. Without game facts
// the answer is false.
bool AppOpenAdManager::ReachedOpenThreshold() const {
  const Analytics::GameFacts* game = Analytics::detail::Game(world_);
  return game && Config::RemoteConfigsManager::GetAndroidAOAStart(world_) <= game->GetAppOpenCount();
}

bool AppOpenAdManager::ShouldShowAdAfterResume() const {
  Dravik::GameContext& context = Dravik::GameContext::Of(world_);
  return ConfigResumeApp(context) && !ResumeFromAds(context) && ReachedOpenThreshold();
}

// showFirstOpen limits this path to one attempt, so ads loaded later wait for a resume.
bool AppOpenAdManager::ShouldShowAdWhileOpen() const {
  // Only a loading screen that is up can be covered at a cold start.
  const Analytics::LoadingFacts* loading = Analytics::detail::Loading(world_);
  return !showFirstOpen && ConfigOpenApp(world_) && loading && !loading->IsLoadingFinished() && ReachedOpenThreshold();
}

void AppOpenAdManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd) return;
  eng::ServiceHub* hub = Analytics::detail::Services(world_);
  if (!hub) return;
  eng::AppOpenAdHandlers handlers;
  handlers.closed = [this] { HandleAdDidDismissFullScreenContent(); };
  handlers.failed_to_present = [this](const std::string&) { HandleAdFailedToPresentFullScreenContent(); };
  handlers.presented = [this] { HandleAdDidPresentFullScreenContent(); };
  handlers.impression_recorded = [this] { HandleAdDidRecordImpression(); };
  handlers.paid = [this](double revenue) { HandlePaidEvent(revenue); };
  hub->app_open_ads().show(*ad, std::move(handlers));
}

// The old ad is dropped before the reload, so it cannot be offered again while the new one is on
// its way.
void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
  isShowingAd = false;
  ad.reset();
  LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent() {
  ad.reset();
  LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() { isShowingAd = true; }

}  // namespace Quorvel::Ads
