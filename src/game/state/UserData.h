// Counters about the player, stored as compact JSON under the preference key "Data".
#pragma once
#include <cstdint>

namespace Quorvel::Dravik {

struct UserData {
  std::int32_t failCount = 0;     // stages lost so far
  std::int32_t appOpenCount = 0;  // starts and returns from the background
};

}  // namespace Quorvel::Dravik
