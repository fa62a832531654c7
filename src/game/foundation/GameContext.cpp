/*
 * Finds a World's context, fills it with what the app built, and numbers the bus slots.
 */
#include "game/foundation/GameContext.h"

#include <atomic>

#include "platform/core/World.h"

namespace Quorvel::Dravik {

GameContext& GameContext::Of(eng::World& world) {
  GameContext& context = world.service<GameContext>();
  context.world = &world;
  return context;
}

GameContext& GameContext::Attach(eng::World& world, eng::PreferenceStore* prefs, eng::Resources* resources,
                                 eng::ServiceHub* services) {
  GameContext& context = Of(world);
  context.prefs = prefs;
  context.resources = resources;
  context.services = services;
  return context;
}

// The counter is shared by the whole process and atomic, since Worlds may run on their own
// threads; relaxed order is enough because only uniqueness matters.
std::size_t GameContext::NewSlotId() noexcept {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Quorvel::Dravik
