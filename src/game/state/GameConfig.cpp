/*
 * Builds a GameConfig from the JSON asset. Load fetches the asset and FromValue overlays the
 * members that decode on the defaults, then checks the two counts; Load passes the gathered
 * problems to the resources. LevelListProblems parses the same asset without collecting those
 * problems and probes for level files beyond the count.
 */
#include "game/state/GameConfig.h"

#include "game/foundation/GameContext.h"
#include "game/foundation/ObjTag.h"
#include "platform/data/Resources.h"

namespace Quorvel::Config {
namespace {

template <class T>
void ReadMember(const eng::Value& object, std::string_view name, T& out, eng::FieldContext& ctx) {
  const eng::Value* v = object.find(name);
  if (!v) return;
  eng::FieldContext at = ctx.child(name);
  // Decoding goes into a copy, so a read that fails halfway cannot leave a partial value in the
  // member.
  T value = out;
  if (eng::FieldCodec<T>::read(*v, value, at)) out = value;
}

// Counts of at least one: the level list and the episode arithmetic divide and index by them.
void RequirePositive(std::string_view name, std::int32_t& out, std::int32_t fallback, eng::FieldContext& ctx) {
  // A levelCount of 0, for instance, is reported and becomes 40.
  if (out >= 1) return;
  ctx.child(name).fail("must be at least 1, found " + std::to_string(out) + "; using " + std::to_string(fallback));
  out = fallback;
}

}  // namespace

GameConfig GameConfig::FromValue(const eng::Value& value, std::vector<eng::LoadError>* problems) {
  GameConfig config;
  eng::FieldContext ctx(std::string(PATH) + ".json", "", nullptr, nullptr);
  if (!value.is_object()) {
    ctx.fail("expected an object, found " + std::string(value.type_name()));
  } else {
    // The fallbacks need an untouched copy, since config's own members may already be overwritten
    // when the counts are checked.
    const GameConfig defaults;
    ReadMember(value, "runningMode", config.runningMode, ctx);
    ReadMember(value, "levelCount", config.levelCount, ctx);
    ReadMember(value, "levelStart", config.levelStart, ctx);
    ReadMember(value, "levelPerChapter", config.levelPerChapter, ctx);
    RequirePositive("levelCount", config.levelCount, defaults.levelCount, ctx);
    RequirePositive("levelPerChapter", config.levelPerChapter, defaults.levelPerChapter, ctx);
  }
  if (problems)
    for (const auto& e : ctx.errors()) problems->push_back(e);
  return config;
}

std::vector<eng::LoadError> GameConfig::LevelListProblems(eng::Resources& resources) {
  const std::optional<eng::Value> value = resources.load_json(PATH);
  if (!value) return {};  // the asset's own problems are reported where it is read
  const GameConfig config = FromValue(*value);
  // Level files are numbered from levelStart; the first one past the list and those after it.
  auto file = [&](std::int64_t id) {
    // The sum is 64-bit, so a large levelStart cannot overflow it. With levelStart 1, id 40 names
    // file number 41.
    return std::string(Dravik::ObjTag::LevelPath) + std::to_string(id + config.levelStart);
  };
  // Starts at the first id past the list and stops at the first gap. With count 40, start 1 and
  // files 41 and 42 present, it ends at 42, and file(beyond - 1) names number 42.
  std::int64_t beyond = config.levelCount;
  while (resources.exists(eng::Prefab::kAssetKind, file(beyond))) ++beyond;
  if (beyond == config.levelCount) return {};
  return {eng::LoadError{std::string(PATH) + ".json", "/levelCount",
                         std::to_string(config.levelCount) + " is below the level files, which go on to " +
                             file(beyond - 1) + ": a level past the list has no entry and is never played"}};
}

GameConfig GameConfig::Load(eng::Resources* resources) {
  if (!resources) return {};
  const std::optional<eng::Value> value = resources->load_json(PATH);
  if (!value) return {};
  std::vector<eng::LoadError> problems;
  GameConfig config = FromValue(*value, &problems);
  for (const auto& problem : problems) resources->report(problem);
  return config;
}

}  // namespace Quorvel::Config
