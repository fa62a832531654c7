// Loads, keeps and shows one app-open ad: at a cold start while the loading screen is up, and when
// the player comes back to the game; never in test builds.
#pragma once
#include <optional>
#include <string>

#include "game/foundation/GameContext.h"
#include "platform/services/AppOpenAds.h"

namespace eng {
class World;
}  // namespace eng

namespace Quorvel::Ads {

class AppOpenAdManager {
 public:
  // The single instance of `world`, created on first access with tierIndex 1.
  static AppOpenAdManager& Instance(eng::World& world);

  // An ad is held and was loaded less than 4 hours ago.
  [[nodiscard]] bool IsAdAvailable() const;
  // Starts a loading cycle, except in test builds.
  void LoadAd();
  // Loads for the current tier (2 and 3 their own units, anything else tier 1).
  void LoadAOA();
  [[nodiscard]] bool ShouldShowAdAfterResume() const;
  // Shows the held ad when it is available and none is on screen.
  void ShowAdIfAvailable();

  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent();
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression() {}
  void HandlePaidEvent(double /*revenue*/) {}  // app-open revenue is not reported

  static inline Dravik::InContext<&Dravik::GameContext::ConfigOpenApp> ConfigOpenApp;
  static inline Dravik::InContext<&Dravik::GameContext::ConfigResumeApp> ConfigResumeApp;
  // Set by the ad manager while one of its fullscreen ads is shown; suppresses the resume showing.
  static inline Dravik::InContext<&Dravik::GameContext::ResumeFromAds> ResumeFromAds;

  std::optional<eng::AppOpenAd> ad;
  double loadTime = 0;  // device clock seconds when `ad` was loaded
  bool isShowingAd = false;
  bool showFirstOpen = false;
  int tierIndex = 1;

 private:
  explicit AppOpenAdManager(eng::World& world) : world_(world) {}
  [[nodiscard]] bool ShouldShowAdWhileOpen() const;
  // The player has opened the game at least the remote minimum number of times.
  [[nodiscard]] bool ReachedOpenThreshold() const;
  void OnLoaded(std::optional<eng::AppOpenAd> loaded);
  [[nodiscard]] double Now() const;

  eng::World& world_;  // whose GameContext owns this manager
};

}  // namespace Quorvel::Ads
