// The rewarded-ad check, apart from the rest of Utils so that only its users link the ad manager.
#include "game/ads/AAdManager.h"
#include "game/ads/AdManagerFactory.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Utils.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Dravik {

bool Utils::RewardedAdsAvailable() {
  eng::ServiceHub* services = GameContext::Current().services;
  const auto reachability = services ? services->device().reachability() : eng::NetworkReachability::NotReachable;
  return RewardedAdsAvailable(reachability, [] {
    Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager();
    return ads && ads->IsRewardedVideoAvailable();
  });
}

}  // namespace Quorvel::Dravik
