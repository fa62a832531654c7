// Where a level's resource lives, as the game configuration says. The configuration manager
// (state/, which stacks above foundation) implements it and installs itself for its World, so that
// Utils::LoadLevelResource can find levels without knowing the configuration assets.
#pragma once
#include <optional>
#include <string>

#include "game/foundation/GameContext.h"

namespace Quorvel::Dravik {

class LevelPaths {
 public:
  // The resource path of level `levelId` (0-based), or nothing when the configuration has no entry.
  [[nodiscard]] virtual std::optional<std::string> LevelResourcePath(int levelId) const = 0;

  // The World's configuration, or nullptr while it has none.
  static inline InContext<&GameContext::levelPaths> current;

 protected:
  ~LevelPaths() = default;
};

}  // namespace Quorvel::Dravik
