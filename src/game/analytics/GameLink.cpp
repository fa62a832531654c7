/*
 * Reads the services and bound facts from the World's GameContext at each call and caches nothing,
 * so callers should ask again rather than keep the pointer.
 */
#include "game/analytics/GameLink.h"

#include "game/foundation/GameContext.h"
#include "platform/core/World.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace detail {

eng::ServiceHub* Services(eng::World& world) { return Dravik::GameContext::Of(world).services; }

GameFacts* Game(eng::World& world) {
  const Dravik::GameContext& context = Dravik::GameContext::Of(world);
  // A bound manager still reads as absent while services are null.
  return context.services ? context.gameFacts : nullptr;
}

LoadingFacts* Loading(eng::World& world) {
  const Dravik::GameContext& context = Dravik::GameContext::Of(world);
  return context.services ? context.loadingFacts : nullptr;
}

}  // namespace detail

}  // namespace Quorvel::Analytics
