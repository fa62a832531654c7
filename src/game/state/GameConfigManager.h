// Loads and holds the configuration assets for the whole run.
#pragma once
#include <memory>
#include <optional>

#include "game/foundation/GameContext.h"
#include "game/foundation/LevelPaths.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelConfig.h"
#include "platform/core/Component.h"

namespace Quorvel::Config {

class GameConfigManager : public eng::Component, public Dravik::LevelPaths {
 public:
  // The configuration manager of the running game (the latest created); nullptr before any.
  [[nodiscard]] static GameConfigManager* Instance(eng::World& world) { return instance(world); }
  [[nodiscard]] const Config::GameConfig& GameConfig() const { return gameconfig; }
  // The level configuration asset, or nullptr when none is authored.
  [[nodiscard]] const Config::LevelConfig* LevelConfig() const { return levelConfig.get(); }
  // Loads the game configuration again.
  void Load();
  // "LevelNormal/Level" + (levelId + levelStart), or "LevelNormal/" + the level configuration's entry
  // when there is one; nothing for a missing entry.
  [[nodiscard]] std::optional<std::string> LevelResourcePath(int levelId) const override;

  // The configuration of the running game: the instance's, or when no configuration manager exists
  // the asset as first read in this World (never read again).
  [[nodiscard]] static Config::GameConfig Current(eng::World& world);

  static inline Dravik::InContext<&Dravik::GameContext::gameConfigManager> instance;
  static inline Dravik::InContext<&Dravik::GameContext::readEarly> readEarly;
  Config::GameConfig gameconfig;
  std::shared_ptr<const Config::LevelConfig> levelConfig;  // authored, may be empty

 protected:
  void awake() override;
  void on_destroy() override;
};

}  // namespace Quorvel::Config
