/*
 * Connects the mediation SDK to the game's signals and to the events of AAdManager. Init fetches
 * the services, installs the callbacks and looks up the signals; until then, or when there are no
 * services, the SDK pointer is null and the calls do nothing or report false. After an ad closes
 * or fails to display, a new load is requested, and failed loads are retried with growing delays.
 * The ResumeFromAds flag, shared with AppOpenAdManager, keeps an app-open ad from following one of
 * these fullscreen ads.
 */
#include "game/ads/MaxAdManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "game/ads/AppOpenAdManager.h"
#include "game/analytics/AnalyticsRevenueAds.h"
#include "game/analytics/GameLink.h"
#include "game/foundation/Signals.h"
#include "game/foundation/ZintEvents.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Ads {

// Doubles per attempt: 2 gives 4 seconds, 3 gives 8, and 6 or more stays at 64. The clamp also
// keeps the shift count within a valid range.
int MaxAdManager::RetryDelaySeconds(int attempt) { return 1 << std::clamp(attempt, 0, 6); }

void MaxAdManager::Init(bool /*isProductionMode*/) {
  hasLoadedBanner = false;
  hub = Analytics::detail::Services(world_);
  sdk = hub ? &hub->mediation() : nullptr;
  if (sdk) {
    interstitialUnit = hub->build_setting("MAX_INTERSTITIAL_AD_UNIT_ID");
    rewardedUnit = hub->build_setting("MAX_REWARDED_AD_UNIT_ID");
    bannerUnit = hub->build_setting("MAX_BANNER_AD_UNIT_ID");
    eng::MediationCallbacks& cb = sdk->callbacks();
    // Assigned before initialize() is called, so the first ads are requested as soon as the SDK
    // reports that it is ready.
    cb.initialized = [this](const eng::MediationConfiguration&) {
      PreloadAds();
      Dravik::Signals::Get<Dravik::MAXInitializedEvent>(world_).Dispatch();
    };
    sdk->set_sdk_key(hub->build_setting("MAX_SDK_KEY"));
    sdk->initialize();

    intersRetryAttempt = 1;
    cb.interstitial_loaded = [this](const std::string&, const eng::AdInfo&) { intersRetryAttempt = 1; };
    cb.interstitial_load_failed = [this](const std::string&, const eng::AdError&) { OnInterstitialLoadFailed(); };
    // The shown signal goes out when the show is requested, so a failed display has to send the
    // hidden signal too, or listeners would go on waiting for the ad to end.
    cb.interstitial_display_failed = [this](const std::string&, const eng::AdError&, const eng::AdInfo&) {
      LoadInterstitialAd();
      DispatchHidden();  // ResumeFromAds stays set
    };
    cb.interstitial_hidden = [this](const std::string&, const eng::AdInfo&) {
      LoadInterstitialAd();
      DispatchHidden();
      if (intersCompletedEvent) intersCompletedEvent->Dispatch();
      // Cleared last: while the listeners above run, ShouldShowAdAfterResume still answers false.
      AppOpenAdManager::ResumeFromAds(world_) = false;
    };
    cb.interstitial_displayed = [](const std::string&, const eng::AdInfo&) {};
    cb.interstitial_revenue_paid = [this](const std::string&, const eng::AdInfo& info) { SendRevenue(info, false); };

    rewardedRetryAttempt = 1;
    cb.rewarded_loaded = [this](const std::string&, const eng::AdInfo&) { rewardedRetryAttempt = 1; };
    cb.rewarded_load_failed = [this](const std::string&, const eng::AdError&) { OnRewardedLoadFailed(); };
    cb.rewarded_display_failed = [this](const std::string&, const eng::AdError&, const eng::AdInfo&) {
      LoadRewardedVideoAd();
      DispatchHidden();
      OnRewardedAdShowFailed(AdEventArgs{});
    };
    cb.rewarded_displayed = [](const std::string&, const eng::AdInfo&) {};
    cb.rewarded_clicked = [](const std::string&, const eng::AdInfo&) {};
    cb.rewarded_hidden = [this](const std::string&, const eng::AdInfo&) {
      LoadRewardedVideoAd();
      DispatchHidden();
      OnRewardedAdDismissed(AdEventArgs{});
      AppOpenAdManager::ResumeFromAds(world_) = false;
    };
    // The label and amount come from the SDK, but the placement is the one stored by
    // ShowAdsToContinue. A continue reward raises two events, RewardedAdsContinue first and then
    // RewardedForCount; any other placement raises only the second.
    cb.rewarded_received = [this](const std::string&, const std::string& label, int amount, const eng::AdInfo&) {
      const AdPlacement placement(currentRewardedPlacement, label, amount);
      if (currentRewardedPlacement == VIEW_ADS_TO_CONTINUE) OnRewardedAdsContinue(placement);
      OnRewardedForCount(placement);
    };
    cb.rewarded_revenue_paid = [this](const std::string&, const eng::AdInfo& info) { SendRevenue(info, true); };

    sdk->create_banner(bannerUnit, eng::BannerPosition::BottomCenter);
    sdk->set_banner_extra_parameter(bannerUnit, "adaptive_banner", "false");
    sdk->set_banner_background_color(bannerUnit, eng::Color{0.5f, 0.5f, 0.5f, 1.0f});
    cb.banner_loaded = [this](const std::string&, const eng::AdInfo&) {
      hasLoadedBanner = true;
      if (bannerLoadedEvent) bannerLoadedEvent->Dispatch();
    };
    cb.banner_load_failed = [this](const std::string&, const eng::AdError&) { hasLoadedBanner = false; };
  } else {
    intersRetryAttempt = 1;
    rewardedRetryAttempt = 1;
  }
  // Looked up with or without an SDK. The pointers are null before this point, which is why their
  // users test them first.
  adsShownEvent = &Dravik::Signals::Get<Dravik::FullscreenAdsShownEvent>(world_);
  adsHiddenEvent = &Dravik::Signals::Get<Dravik::FullscreenAdsHiddenEvent>(world_);
  bannerLoadedEvent = &Dravik::Signals::Get<Dravik::BannerLoadedEvent>(world_);
  intersCompletedEvent = &Dravik::Signals::Get<Dravik::IntersShowCompletedEvent>(world_);
}

// Requests both ads without the readiness test that the separate load methods make.
void MaxAdManager::PreloadAds() {
  if (!sdk) return;
  sdk->load_interstitial(interstitialUnit);
  sdk->load_rewarded(rewardedUnit);
}

bool MaxAdManager::HasUserConsent() { return sdk && sdk->has_user_consent(); }
bool MaxAdManager::IsInitialized() { return sdk && sdk->is_initialized(); }
bool MaxAdManager::IsInterstitialAdAvailable() { return sdk && sdk->is_interstitial_ready(interstitialUnit); }
bool MaxAdManager::IsRewardedVideoAvailable() { return sdk && sdk->is_rewarded_ready(rewardedUnit); }

// An interstitial that is already loaded is kept, so repeated calls are harmless.
void MaxAdManager::LoadInterstitialAd() {
  if (sdk && !IsInterstitialAdAvailable()) sdk->load_interstitial(interstitialUnit);
}

void MaxAdManager::LoadRewardedVideoAd() {
  if (sdk && !IsRewardedVideoAvailable()) sdk->load_rewarded(rewardedUnit);
}

void MaxAdManager::DisplayBannerAd() {
  if (sdk) sdk->show_banner(bannerUnit);
}

void MaxAdManager::HideBannerAd() {
  if (sdk) sdk->hide_banner(bannerUnit);
}

eng::Rect MaxAdManager::GetBannerLayout() { return sdk ? sdk->banner_layout(bannerUnit) : eng::Rect{}; }

// When nothing is ready, the call starts a load so that a later attempt can succeed, and returns
// false without sending a signal.
bool MaxAdManager::ShowInterstitialAds() {
  if (!IsInterstitialAdAvailable()) {
    LoadInterstitialAd();
    return false;
  }
  // Set before the show, because the ad may pause and resume the application, and that resume must
  // not bring up an app-open ad.
  AppOpenAdManager::ResumeFromAds(world_) = true;
  sdk->show_interstitial(interstitialUnit);
  if (adsShownEvent) adsShownEvent->Dispatch();
  return true;
}

bool MaxAdManager::ShowAdsToContinue() {
  // A true result also proves that sdk is not null, so the show below needs no check of its own.
  if (!IsRewardedVideoAvailable()) return false;
  AppOpenAdManager::ResumeFromAds(world_) = true;
  // Stored before the show, since the reward callback reads it to decide which events to raise.
  currentRewardedPlacement = VIEW_ADS_TO_CONTINUE;
  sdk->show_rewarded(rewardedUnit);
  if (adsShownEvent) adsShownEvent->Dispatch();
  return true;
}

// Takes the delay in milliseconds and hands the queue seconds, so 4000 becomes 4.0. Without
// services the action is dropped.
void MaxAdManager::Invoke(std::function<void()> action, int delay) {
  if (!hub) return;
  // A retry runs from the services' queue, outside any component: what it throws stops here, said
  // as an error of the ad manager, and the game goes on.
  hub->schedule(delay / 1000.0, [action = std::move(action), &world = hub->world()] {
    try {
      if (action) action();
    } catch (const std::exception& e) {
      world.report_error("MaxAdManager", std::string("a delayed ad call failed: ") + e.what());
    }
  });
}

// The counter goes up before the delay is computed. Starting from 1, successive failures wait 4,
// 8, 16, 32 and then 64 seconds, and stay at 64 until a successful load sets the counter back to
// 1.
void MaxAdManager::OnInterstitialLoadFailed() {
  ++intersRetryAttempt;
  const int seconds = RetryDelaySeconds(intersRetryAttempt);
  Invoke([this] { LoadInterstitialAd(); }, seconds * 1000);
}

// Follows the same schedule with its own counter, so failing rewarded loads do not slow down the
// interstitial retries.
void MaxAdManager::OnRewardedLoadFailed() {
  ++rewardedRetryAttempt;
  const int seconds = RetryDelaySeconds(rewardedRetryAttempt);
  Invoke([this] { LoadRewardedVideoAd(); }, seconds * 1000);
}

void MaxAdManager::DispatchHidden() {
  if (adsHiddenEvent) adsHiddenEvent->Dispatch();
}

// The rewarded flag selects both the format text in the record and the matching enum value, so the
// two agree. The country comes from the SDK configuration and the other details from the ad
// itself.
void MaxAdManager::SendRevenue(const eng::AdInfo& info, bool rewarded) {
  ImpressionData data;
  data.AdFormat = rewarded ? "video_reward" : "interstitial";
  data.CountryCode = sdk ? sdk->configuration().country_code : std::string();
  data.NetworkName = info.network_name;
  data.AdUnitIdentifier = info.ad_unit_id;
  data.Placement = info.placement;
  data.Revenue = info.revenue;
  Analytics::AnalyticsRevenueAds::SendEvent(world_, data, rewarded ? AdFormat::video_rewarded : AdFormat::interstitial);
}

}  // namespace Quorvel::Ads
