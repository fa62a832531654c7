/*
 * Finds a state's name by its number; negative or too large values give "Unknown".
 */
#include "game/state/GameState.h"

namespace Quorvel::Dravik {

std::string_view GameStateName(GameState state) {
  const auto i = static_cast<std::size_t>(state);
  const auto& names = eng::EnumNames<GameState>::names;
  return i < std::size(names) ? names[i] : std::string_view("Unknown");
}

}  // namespace Quorvel::Dravik
