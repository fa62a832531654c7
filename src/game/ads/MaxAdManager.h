// The ad manager over the ad mediation SDK: keeps one interstitial and one rewarded video loaded,
// announces fullscreen ads and banner loads on the bus, raises the reward events.
#pragma once
#include <functional>
#include <string>

#include "game/ads/AAdManager.h"

namespace eng {
class World;
class AdMediation;
class ServiceHub;
struct AdInfo;
}  // namespace eng

namespace Quorvel::Dravik {
class FullscreenAdsShownEvent;
class FullscreenAdsHiddenEvent;
class BannerLoadedEvent;
class IntersShowCompletedEvent;
}  // namespace Quorvel::Dravik

namespace Quorvel::Ads {

class MaxAdManager : public AAdManager {
 public:
  // The ad manager of `world`, which owns it (AdManagerFactory).
  explicit MaxAdManager(eng::World& world) : world_(world) {}

  void Init(bool isProductionMode) override;
  [[nodiscard]] bool IsInterstitialAdAvailable() override;
  [[nodiscard]] bool IsRewardedVideoAvailable() override;
  [[nodiscard]] bool IsBannerAvailable() override { return hasLoadedBanner; }
  void LoadInterstitialAd() override;
  void LoadRewardedVideoAd() override;
  void LoadBannerAd() override {}  // the banner is created in Init and loads by itself
  void DisplayBannerAd() override;
  void HideBannerAd() override;
  [[nodiscard]] eng::Rect GetBannerLayout() override;
  bool ShowInterstitialAds() override;
  bool ShowAdsToContinue() override;
  [[nodiscard]] bool HasUserConsent() override;
  [[nodiscard]] bool IsInitialized() override;

  // Loads one interstitial and one rewarded video.
  void PreloadAds();
  // Runs `action` on the main thread after `delay` milliseconds of game time; what it throws is
  // reported as an error of the ad manager.
  void Invoke(std::function<void()> action, int delay);

  // The delay of the next reload after a failed load, in seconds (2^min(6, attempt)).
  [[nodiscard]] static int RetryDelaySeconds(int attempt);

  int intersRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  std::string currentRewardedPlacement;
  bool hasLoadedBanner = false;
  Dravik::FullscreenAdsShownEvent* adsShownEvent = nullptr;
  Dravik::FullscreenAdsHiddenEvent* adsHiddenEvent = nullptr;
  Dravik::BannerLoadedEvent* bannerLoadedEvent = nullptr;
  Dravik::IntersShowCompletedEvent* intersCompletedEvent = nullptr;

 private:
  void OnInterstitialLoadFailed();
  void OnRewardedLoadFailed();
  void SendRevenue(const eng::AdInfo& info, bool rewarded);
  void DispatchHidden();

  eng::World& world_;
  eng::ServiceHub* hub = nullptr;  // the services Init was called with
  eng::AdMediation* sdk = nullptr;
  // Ad unit ids and key come from the build settings, read at Init.
  std::string interstitialUnit, rewardedUnit, bannerUnit;
};

}  // namespace Quorvel::Ads
