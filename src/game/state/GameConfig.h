// The game configuration asset ("0GameConfig/GameConfig"): build mode and the level catalogue's
// shape. Members the asset leaves out keep the defaults below.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/data/FieldCodec.h"
#include "platform/data/LoadError.h"

namespace eng {
class Resources;
}

namespace Quorvel::Config {

enum class RunningMode : std::int32_t {
  Production = 0,     // services start in production mode
  StageBuilding = 1,  // services in test mode, stage-building panel, R reloads the level
};

struct GameConfig {
  static constexpr std::string_view PATH = "0GameConfig/GameConfig";

  RunningMode runningMode = RunningMode::Production;
  std::int32_t levelCount = 40;
  std::int32_t levelStart = 1;
  std::int32_t levelPerChapter = 5;

  // The asset at PATH through the bound resources; the defaults when it is missing or unreadable
  // (the resources report why, and each bad member is reported with its place).
  [[nodiscard]] static GameConfig Load(eng::Resources* resources);
  // Reads a parsed asset; members that are missing keep their defaults, members that do not fit
  // keep them too and are listed in `problems` ("/levelCount", "expected an integer, found string").
  [[nodiscard]] static GameConfig FromValue(const eng::Value& value, std::vector<eng::LoadError>* problems = nullptr);
  // Content checks of the level list against the level files: level files numbered past
  // `levelCount` are never played, so the count is too low.
  [[nodiscard]] static std::vector<eng::LoadError> LevelListProblems(eng::Resources& resources);
};

}  // namespace Quorvel::Config

template <>
struct eng::EnumNames<Quorvel::Config::RunningMode> {
  static constexpr std::string_view names[] = {"Production", "StageBuilding"};
};
