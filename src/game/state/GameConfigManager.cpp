#include "game/state/GameConfigManager.h"

#include <cstdint>

#include "game/foundation/ObjTag.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Config {

void GameConfigManager::awake() {
  instance(world()) = this;  // a later manager replaces an earlier one
  Dravik::LevelPaths::current(world()) = this;
  Load();
  world().keep_across_scenes(node());
}

void GameConfigManager::on_destroy() {
  if (instance(world()) == this) instance(world()) = nullptr;
  if (Dravik::LevelPaths::current(world()) == this) Dravik::LevelPaths::current(world()) = nullptr;
}

void GameConfigManager::Load() { gameconfig = Config::GameConfig::Load(Dravik::GameContext::Of(world()).resources); }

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

GameConfig GameConfigManager::Current(eng::World& world) {
  Dravik::GameContext& context = Dravik::GameContext::Of(world);
  if (const GameConfigManager* manager = instance(context)) return manager->gameconfig;
  // Before the manager wakes (or after it goes): the asset as read once for this World, so a
  // question never costs a file read and the answers do not change behind the game's back.
  std::shared_ptr<const Config::GameConfig>& read = readEarly(context);
  if (!read && context.resources)
    read = std::make_shared<const Config::GameConfig>(Config::GameConfig::Load(context.resources));
  return read ? *read : Config::GameConfig{};
}

}  // namespace Quorvel::Config
