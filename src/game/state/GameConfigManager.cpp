#include "game/state/GameConfigManager.h"

#include <cstdint>

#include "game/foundation/ObjTag.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Config {

void GameConfigManager::awake() {
  instance = this;  // a later manager replaces an earlier one
  Dravik::LevelPaths::current = this;
  Load();
  world().keep_across_scenes(node());
}

void GameConfigManager::on_destroy() {
  if (instance == this) instance = nullptr;
  if (Dravik::LevelPaths::current == this) Dravik::LevelPaths::current = nullptr;
}

void GameConfigManager::Load() { gameconfig = Config::GameConfig::Load(); }

std::optional<std::string> GameConfigManager::LevelResourcePath(int levelId) const {
  // Only a level of the list is played: one past it would have no entry to keep its progress in.
  if (levelId < 0 || levelId >= gameconfig.levelCount) return std::nullopt;
  if (levelConfig) {
    auto name = levelConfig->GetLevelName(levelId);
    if (!name || name->empty()) return std::nullopt;
    return std::string(Dravik::ObjTag::LevelFolder) + *name;
  }
  return std::string(Dravik::ObjTag::LevelPath) +
         std::to_string(static_cast<std::int64_t>(levelId) + gameconfig.levelStart);
}

GameConfig GameConfigManager::Current() {
  if (instance) return instance->gameconfig;
  // Before the manager wakes (or after it goes): the asset as read once for this World, so a
  // question never costs a file read and the answers do not change behind the game's back.
  std::shared_ptr<const Config::GameConfig>& read = readEarly.get();
  if (!read && Dravik::GameContext::Current().resources)
    read = std::make_shared<const Config::GameConfig>(Config::GameConfig::Load());
  return read ? *read : Config::GameConfig{};
}

}  // namespace Quorvel::Config
