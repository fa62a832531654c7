// The rewarded-ad check: the device's reachability and the World's ad manager, through its seam.
#include "game/foundation/GameContext.h"
#include "game/foundation/RewardedAdSource.h"
#include "game/foundation/Utils.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Dravik {

bool Utils::RewardedAdsAvailable() {
  eng::ServiceHub* services = GameContext::Current().services;
  const auto reachability = services ? services->device().reachability() : eng::NetworkReachability::NotReachable;
  return RewardedAdsAvailable(reachability, [] {
    RewardedAdSource* ads = RewardedAdSource::current;
    return ads && ads->IsRewardedVideoAvailable();
  });
}

}  // namespace Quorvel::Dravik
