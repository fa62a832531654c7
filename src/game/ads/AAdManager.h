// The advertising interface the game talks to: interstitials, rewarded videos and a banner, with
// events the fail popup listens to. Reached only through AdManagerFactory::GetAdManager(world()).
#pragma once
#include <cstddef>
#include <vector>

#include "game/ads/AdPlacement.h"
#include "game/foundation/HandlerList.h"
#include "game/foundation/RewardedAdSource.h"
#include "platform/core/Math.h"

namespace Quorvel::Ads {

class AAdManager;

// One event of the ad manager: handlers (receiver, member function) called with the sender and the
// record; see HandlerList for adding and raising.
template <class Args>
using AdEvent = Dravik::HandlerList<AAdManager*, const Args&>;

class AAdManager : public Dravik::RewardedAdSource {
 public:
  static constexpr const char* VIEW_ADS_TO_CONTINUE = "ViewAdsToContinue";
  static constexpr const char* INTERS_SUCCESS = "DefaultInterstitial";

  virtual ~AAdManager() = default;
  AAdManager(const AAdManager&) = delete;
  AAdManager& operator=(const AAdManager&) = delete;

  AdEvent<AdEventArgs> InterstitialAdReady;
  AdEvent<AdEventArgs> InterstitialAdNotAvailable;
  AdEvent<AdEventArgs> InterstitialAdOpening;
  AdEvent<AdEventArgs> InterstitialAdShowFailed;
  AdEvent<AdEventArgs> InterstitialAdShowSucceeded;
  AdEvent<AdEventArgs> InterstitialAdClosed;
  AdEvent<AdEventArgs> RewardedAdReady;
  AdEvent<AdEventArgs> RewardedAdShowFailed;
  AdEvent<AdEventArgs> RewardedAdOpened;
  AdEvent<AdEventArgs> RewardedAdDismissed;
  AdEvent<AdPlacement> RewardedForCount;
  AdEvent<AdPlacement> RewardedAdsContinue;

  virtual void Init(bool isProductionMode) = 0;
  [[nodiscard]] virtual bool IsInterstitialAdAvailable() = 0;
  [[nodiscard]] bool IsRewardedVideoAvailable() override = 0;
  [[nodiscard]] virtual bool IsBannerAvailable() = 0;
  virtual void LoadInterstitialAd() = 0;
  virtual void LoadRewardedVideoAd() = 0;
  virtual void LoadBannerAd() = 0;
  virtual void DisplayBannerAd() = 0;
  virtual void HideBannerAd() = 0;
  // The banner's rectangle in the SDK's units; a width of 0 or less means no layout.
  [[nodiscard]] virtual eng::Rect GetBannerLayout() = 0;
  // True when an interstitial was ready and is being shown.
  virtual bool ShowInterstitialAds() = 0;
  // True when a rewarded video was ready and is being shown for the continue placement.
  virtual bool ShowAdsToContinue() = 0;
  [[nodiscard]] virtual bool HasUserConsent() = 0;
  [[nodiscard]] virtual bool IsInitialized() = 0;

 protected:
  AAdManager() = default;

  void OnInterstitialAdReady(const AdEventArgs& e) { InterstitialAdReady.Raise(this, e); }
  void OnInterstitialAdNotAvailable(const AdEventArgs& e) { InterstitialAdNotAvailable.Raise(this, e); }
  void OnInterstitialAdOpening(const AdEventArgs& e) { InterstitialAdOpening.Raise(this, e); }
  void OnInterstitialAdShowFailed(const AdEventArgs& e) { InterstitialAdShowFailed.Raise(this, e); }
  void OnInterstitialAdShowSucceeded(const AdEventArgs& e) { InterstitialAdShowSucceeded.Raise(this, e); }
  void OnInterstitialAdClosed(const AdEventArgs& e) { InterstitialAdClosed.Raise(this, e); }
  void OnRewardedAdReady(const AdEventArgs& e) { RewardedAdReady.Raise(this, e); }
  void OnRewardedAdShowFailed(const AdEventArgs& e) { RewardedAdShowFailed.Raise(this, e); }
  void OnRewardedAdOpened(const AdEventArgs& e) { RewardedAdOpened.Raise(this, e); }
  void OnRewardedAdDismissed(const AdEventArgs& e) { RewardedAdDismissed.Raise(this, e); }
  void OnRewardedForCount(const AdPlacement& e) { RewardedForCount.Raise(this, e); }
  void OnRewardedAdsContinue(const AdPlacement& e) { RewardedAdsContinue.Raise(this, e); }
};

}  // namespace Quorvel::Ads
