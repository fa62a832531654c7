// The rewarded-ad check: the device's reachability and the World's ad manager, through its seam.
#include "game/foundation/GameContext.h"
#include "game/foundation/RewardedAdSource.h"
#include "game/foundation/Utils.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Dravik {

bool Utils::RewardedAdsAvailable(eng::World& world) {
  GameContext& context = GameContext::Of(world);
  eng::ServiceHub* services = context.services;
  const auto reachability = services ? services->device().reachability() : eng::NetworkReachability::NotReachable;
  return RewardedAdsAvailable(reachability, [&context] {
    RewardedAdSource* ads = RewardedAdSource::current(context);
    return ads && ads->IsRewardedVideoAvailable();
  });
}

}  // namespace Quorvel::Dravik
