#include "game/state/GameConfigManager.h"

#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Config {

void GameConfigManager::awake() {
  instance = this;  // a later manager replaces an earlier one
  Load();
  world().keep_across_scenes(node());
}

void GameConfigManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void GameConfigManager::Load() { gameconfig = Config::GameConfig::Load(); }

GameConfig GameConfigManager::Current() { return instance ? instance->gameconfig : Config::GameConfig::Load(); }

}  // namespace Quorvel::Config
