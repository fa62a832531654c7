// The in-memory level list: one entry per configured level, its marks derived from the saved level
// record on the first frame; tracks the current level and saves it back.
#pragma once
#include <vector>

#include "game/foundation/GameContext.h"
#include "game/state/Level.h"
#include "platform/core/Component.h"

namespace Quorvel::Dravik {

class LevelManager : public eng::Component {
 public:
  // The level list of `world`; when none has been built yet, the first one found in its scene
  // (then kept).
  [[nodiscard]] static LevelManager* Instance(eng::World& world);
  [[nodiscard]] std::vector<Level>& Levels() { return levels; }
  [[nodiscard]] const std::vector<Level>& Levels() const { return levels; }
  // The current entry, or nullptr before the first UpdateCurrentLevel.
  [[nodiscard]] Level* CurrentLevel() const { return currentLevel; }

  // Makes the level with that index current and saves it as LevelData.Current.
  void UpdateCurrentLevel(int levelId);
  // Marks the level unlocked (does not save).
  void UnlockLevel(int levelId);

  static inline InContext<&GameContext::levelManager> instance;
  bool unlockAllLevelForTest = false;  // authored: test option
  std::vector<Level> levels;
  Level* currentLevel = nullptr;  // points into levels, which is never resized after building

 protected:
  void start() override;
  void on_destroy() override;
};

}  // namespace Quorvel::Dravik
