/*
 * Creates the World's ad manager on the first request and keeps it in the GameContext, so later
 * calls return the same object.
 */
#include "game/ads/AdManagerFactory.h"

#include "game/ads/MaxAdManager.h"

namespace Quorvel::Ads {

AAdManager* AdManagerFactory::GetAdManager(eng::World& world) {
  Dravik::GameContext& context = Dravik::GameContext::Of(world);
  auto& manager = context.adManager;
  if (!manager) {
    manager = std::make_shared<MaxAdManager>(world);  // lives as long as the World
    // Publishes a borrowed pointer; the context's shared_ptr keeps ownership.
    Dravik::RewardedAdSource::current(context) = manager.get();
  }
  return manager.get();
}

}  // namespace Quorvel::Ads
