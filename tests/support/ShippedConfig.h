// The shipped game configuration (content/0GameConfig/GameConfig.json), for tests of the shipped
// content that derive what they expect from it: adding a level or an episode breaks none of them.
#pragma once
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/core/Value.h"
#include "platform/data/Json.h"

namespace test_support {

// An integer member ("levelCount", "levelPerChapter", "levelStart"); throws (a test failure in
// gtest) when the file or the member is missing.
inline int ShippedConfig(const char* member) {
  std::ifstream in(std::filesystem::path(DRAVIK_CONTENT_DIR) / "0GameConfig" / "GameConfig.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto config = eng::parse_json(text.str());
  const eng::Value* value = config ? config->find(member) : nullptr;
  if (!value || !value->is_int()) throw std::runtime_error(std::string("GameConfig.json has no integer ") + member);
  return static_cast<int>(value->as_int());
}

// Episodes the configured levels fill, the last one possibly in part.
inline int ShippedEpisodeCount() {
  const int per = ShippedConfig("levelPerChapter");
  return (ShippedConfig("levelCount") + per - 1) / per;
}

}  // namespace test_support
