// The optional level configuration asset: the level resources in level order. When present, level
// i is loaded by the name of its entry instead of by number.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/FieldCodec.h"

namespace Quorvel::Config {

struct LevelConfig {
  // Resource paths of the levels ("LevelNormal/Level1"), in level order.
  std::vector<std::string> levelObjects;

  // The name of entry `levelId` (its last path segment), or nothing when out of range.
  [[nodiscard]] std::optional<std::string> GetLevelName(int levelId) const;

  // Reads {"levelObjects": ["LevelNormal/Level1", {"prefab": "LevelNormal/Level2"}, ...]}.
  static bool FromValue(const eng::Value& value, LevelConfig& out, eng::FieldContext& ctx);
};

}  // namespace Quorvel::Config

// Authored as the asset inline, as a resource path to it, or null for none.
template <>
struct eng::FieldCodec<std::shared_ptr<const Quorvel::Config::LevelConfig>> {
  static bool read(const Value& v, std::shared_ptr<const Quorvel::Config::LevelConfig>& out, FieldContext& ctx);
};
