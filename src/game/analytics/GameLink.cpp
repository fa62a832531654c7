#include "game/analytics/GameLink.h"

#include "game/foundation/GameContext.h"
#include "platform/core/World.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

GameLink& GameLink::Of(eng::World& world) { return world.service<GameLink>(); }

namespace detail {

eng::ServiceHub* Services() { return Dravik::GameContext::Current().services; }

GameFacts* Game() {
  eng::ServiceHub* hub = Services();
  return hub ? GameLink::Of(hub->world()).game : nullptr;
}

LoadingFacts* Loading() {
  eng::ServiceHub* hub = Services();
  return hub ? GameLink::Of(hub->world()).loading : nullptr;
}

}  // namespace detail

}  // namespace Quorvel::Analytics
