/*
 * Reads the authored list of level paths and answers with the bare name at a level's index. The
 * field codec accepts null, a path to a JSON asset or an inline object, and sends the last two
 * through FromValue, which keeps a slot for each bad entry so that indexes still match level ids.
 */
#include "game/state/LevelConfig.h"

#include "platform/data/Resources.h"

namespace Quorvel::Config {

std::optional<std::string> LevelConfig::GetLevelName(int levelId) const {
  if (levelId < 0 || static_cast<std::size_t>(levelId) >= levelObjects.size()) return std::nullopt;
  const std::string& path = levelObjects[static_cast<std::size_t>(levelId)];
  const auto slash = path.rfind('/');
  // "LevelNormal/Level7" gives "Level7"; a path without a slash is returned whole, and an empty
  // slot gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool LevelConfig::FromValue(const eng::Value& value, LevelConfig& out, eng::FieldContext& ctx) {
  const eng::Value* list = value.find("levelObjects");
  if (!list) return ctx.fail("expected an object with \"levelObjects\"");
  eng::FieldContext at = ctx.child("levelObjects");
  if (!list->is_array()) return at.fail("expected a list, found " + std::string(list->type_name()));
  // The old list is dropped only once the new value is known to be an array, so the earlier
  // failures leave it as it was.
  out.levelObjects.clear();
  bool ok = true;
  for (std::size_t i = 0; i < list->as_array().size(); ++i) {
    const eng::Value& item = list->as_array()[i];
    const eng::Value* path = item.is_string() ? &item : item.find(eng::Prefab::kAssetKind);
    if (!path || !path->is_string()) {
      at.child(i).fail("expected a level resource path or {\"prefab\": path}");
      out.levelObjects.emplace_back();  // keeps the later entries at their index
      ok = false;
      continue;
    }
    out.levelObjects.push_back(path->as_string());
  }
  return ok;
}

}  // namespace Quorvel::Config

bool eng::FieldCodec<std::shared_ptr<const Quorvel::Config::LevelConfig>>::read(
    const Value& v, std::shared_ptr<const Quorvel::Config::LevelConfig>& out, FieldContext& ctx) {
  using Quorvel::Config::LevelConfig;
  // Null is a valid value meaning no level configuration, so it succeeds with an empty pointer.
  if (v.is_null()) return out = nullptr, true;
  auto config = std::make_shared<LevelConfig>();
  if (v.is_string()) {
    if (!ctx.resources()) return ctx.fail("cannot load level configuration '" + v.as_string() + "' here");
    const std::optional<Value> loaded = ctx.resources()->load_json(v.as_string());
    if (!loaded) return ctx.fail("cannot load level configuration '" + v.as_string() + "'");
    FieldContext inner = ctx.nested(v.as_string() + ".json");  // shares ctx's error list
    const bool ok = LevelConfig::FromValue(*loaded, *config, inner);
    // Assigned even when ok is false, so the readable entries remain usable; an asset that cannot
    // be loaded returns earlier and leaves out unchanged.
    out = config;
    return ok;
  }
  const bool ok = LevelConfig::FromValue(v, *config, ctx);
  out = config;
  return ok;
}
