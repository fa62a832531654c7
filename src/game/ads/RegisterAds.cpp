/*
 * Adds the launcher to the registry by name alone, with no fields or methods.
 */
#include "game/Register.h"
#include "game/ads/AppOpenAdLauncher.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

void RegisterAds(eng::Registry& registry) { registry.add<Ads::AppOpenAdLauncher>("AppOpenAdLauncher"); }

}  // namespace Quorvel::Dravik
