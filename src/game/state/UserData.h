// Counters about the player, stored as compact JSON under the preference key "Data".
#pragma once
#include <cstdint>
#include <limits>

namespace Quorvel::Dravik {

struct UserData {
  std::int32_t failCount = 0;     // stages lost so far
  std::int32_t appOpenCount = 0;  // starts and returns from the background
};

// Adds one to a stored counter, stopping at the largest value: a counter never turns negative.
[[nodiscard]] constexpr std::int32_t CountOneMore(std::int32_t count) {
  return count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count;
}

}  // namespace Quorvel::Dravik
