#include "game/ads/AdManagerFactory.h"

#include "game/ads/MaxAdManager.h"

namespace Quorvel::Ads {

AAdManager* AdManagerFactory::GetAdManager() {
  auto& manager = Dravik::GameContext::Current().adManager;
  if (!manager) {
    manager = std::make_shared<MaxAdManager>();  // lives as long as the World
    Dravik::RewardedAdSource::current(Dravik::GameContext::Current()) = manager.get();
  }
  return manager.get();
}

}  // namespace Quorvel::Ads
