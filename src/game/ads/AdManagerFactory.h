// Hands out the one ad manager of the running World.
#pragma once
#include <memory>

#include "game/foundation/GameContext.h"

namespace eng {
class World;
}  // namespace eng

namespace Quorvel::Ads {

class AAdManager;

class AdManagerFactory {
 public:
  AdManagerFactory() = delete;
  // The World's single ad manager, created (not initialised) on the first call there.
  static AAdManager* GetAdManager(eng::World& world);
};

}  // namespace Quorvel::Ads
