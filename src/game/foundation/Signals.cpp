#include "game/foundation/Signals.h"

#include <unordered_map>

namespace Quorvel::Dravik {

IZintEvent& Signals::Find(std::type_index type, Factory make) {
  // Created empty on first use and never cleared: event instances outlive every scene.
  static auto* hub = new std::unordered_map<std::type_index, std::unique_ptr<IZintEvent>>();
  auto& slot = (*hub)[type];
  if (!slot) slot = make();
  return *slot;
}

}  // namespace Quorvel::Dravik
