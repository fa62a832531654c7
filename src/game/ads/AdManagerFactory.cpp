#include "game/ads/AdManagerFactory.h"

#include "game/ads/MaxAdManager.h"

namespace Quorvel::Ads {

Dravik::WorldLocal<std::unique_ptr<AAdManager>> AdManagerFactory::adManager;

AAdManager* AdManagerFactory::GetAdManager() {
  auto& manager = adManager.get();
  if (!manager) {
    manager = std::make_unique<MaxAdManager>();  // lives as long as the World
    Dravik::RewardedAdSource::current = manager.get();
  }
  return manager.get();
}

}  // namespace Quorvel::Ads
