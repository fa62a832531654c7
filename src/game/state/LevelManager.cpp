/*
 * Builds the level list from the configured level count and the saved record that GameManager
 * holds, then keeps track of the current level. start() needs a GameManager in place, or the list
 * stays empty. UpdateCurrentLevel writes its choice into that same record and saves it, while
 * UnlockLevel touches only the list in memory.
 */
#include "game/state/LevelManager.h"

#include <algorithm>

#include "game/foundation/GameContext.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

LevelManager* LevelManager::Instance(eng::World& world) {
  LevelManager*& slot = instance(world);
  if (!slot) slot = world.find_first<LevelManager>();
  return slot;
}

void LevelManager::start() {
  instance(world()) = this;
  currentLevel = nullptr;
  levels.clear();

  const int count = Config::GameConfigManager::Current(world()).levelCount;
  GameManager* manager = GameManager::instance(world());
  if (!manager) {
    world().report_error(node().path(),
                         "LevelManager: no GameManager has loaded the level record; the list stays empty");
    return;
  }
  LevelData& d = manager->levelData;

  if (unlockAllLevelForTest) {
    // With 10 levels LastWin becomes 8 and LastProcessing 9: all are unlocked and all but the last
    // count as passed.
    d.LastWin = count - 2;
    d.LastProcessing = count - 1;
    manager->SaveLevelData();
  }
  // A smaller level count pulls the saved indexes back into range: going from 30 levels to 20
  // turns a Current of 25 into 19. A larger one changes only Count.
  if (count != d.Count) {
    d.Current = std::min(d.Current, count - 1);
    d.LastWin = std::min(d.LastWin, count - 1);
    d.Count = count;
    manager->SaveLevelData();
  }

  // A negative count becomes 0 here, since the cast would turn it into a huge size.
  levels.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    Level level;
    level.id = i;
    level.passed = i <= d.LastWin;
    level.unlocked = i <= d.LastProcessing;
    levels.push_back(level);
  }
}

void LevelManager::on_destroy() {
  // A manager that has taken the slot since then keeps it.
  if (instance(world()) == this) instance(world()) = nullptr;
}

void LevelManager::UpdateCurrentLevel(int levelId) {
  if (currentLevel) {
    if (currentLevel->id == levelId) return;
    currentLevel->inProgress = false;
  }
  auto it = std::find_if(levels.begin(), levels.end(), [levelId](const Level& l) { return l.id == levelId; });
  if (it == levels.end()) return;
  currentLevel = &*it;
  currentLevel->inProgress = true;
  if (GameManager* manager = GameManager::instance(world())) {
    manager->levelData.Current = levelId;
    manager->SaveLevelData();
  }
}

void LevelManager::UnlockLevel(int levelId) {
  auto it = std::find_if(levels.begin(), levels.end(), [levelId](const Level& l) { return l.id == levelId; });
  if (it != levels.end()) it->Unlock();
}

}  // namespace Quorvel::Dravik
