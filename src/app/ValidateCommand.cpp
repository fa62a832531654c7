#include "app/ValidateCommand.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/EngineSetup.h"
#include "app/ExitStatus.h"
#include "app/FolderCheck.h"
#include "app/ScriptRunner.h"
#include "game/foundation/ObjTag.h"
#include "game/state/GameConfig.h"
#include "platform/backend/TextFont.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/services/ServiceHub.h"
#include "platform/ui/PhraseTable.h"

namespace app {

namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// What play cannot start without: a missing one leaves an empty screen or no texts.
void check_required(const fs::path& content, const std::string& scene, std::vector<std::string>& problems) {
  const std::string language = std::string(eng::PhraseTable::kDefaultLanguage);
  const std::pair<std::string, const char*> required[] = {
      {scene + ".json", "the scene play starts in"},
      {"Phrases/" + language + ".json", "the default phrase table"},
  };
  for (const auto& [file, what] : required)
    if (!is_file(content / file)) problems.push_back(eng::LoadError{file, "", std::string("missing: ") + what}.line());
}

// Whether a prefab's root holds a component of `type` (following a root that is itself a prefab).
bool root_has_component(eng::Resources& resources, const eng::Value& root, std::string_view type, int depth = 0) {
  if (!root.is_object()) return false;
  if (const eng::Value* components = root.find("components"); components && components->is_array())
    for (const auto& c : components->as_array())
      if (const eng::Value* t = c.is_object() ? c.find("type") : nullptr; t && t->is_string() && t->as_string() == type)
        return true;
  const eng::Value* base = root.find("prefab");
  if (!base || !base->is_string() || depth > 8) return false;
  eng::LoadError error;
  auto prefab =
      std::dynamic_pointer_cast<const eng::Prefab>(resources.load(eng::Prefab::kAssetKind, base->as_string(), error));
  return prefab && root_has_component(resources, prefab->root, type, depth + 1);
}

// The level files the configuration lists that are there (a number without a file is a level still
// to come).
std::vector<std::string> listed_levels(eng::Resources& resources, const fs::path& content) {
  const std::optional<eng::Value> value = resources.load_json(Quorvel::Config::GameConfig::PATH);
  const Quorvel::Config::GameConfig config =
      value ? Quorvel::Config::GameConfig::FromValue(*value) : Quorvel::Config::GameConfig{};
  std::vector<std::string> levels;
  for (std::int64_t id = 0; id < config.levelCount; ++id) {
    std::string level = std::string(Quorvel::Dravik::ObjTag::LevelPath) + std::to_string(id + config.levelStart);
    if (is_file(content / (level + ".json"))) levels.push_back(std::move(level));
  }
  return levels;
}

// What play needs of a level beyond building it: a root with a LevelController.
void check_level_roots(eng::Resources& resources, const std::vector<std::string>& levels,
                       std::vector<std::string>& problems) {
  for (const auto& level : levels) {
    eng::LoadError error;
    auto prefab = std::dynamic_pointer_cast<const eng::Prefab>(resources.load(eng::Prefab::kAssetKind, level, error));
    if (prefab && !root_has_component(resources, prefab->root, "LevelController"))
      problems.push_back(
          eng::LoadError{level + ".json", "/components", "a level's root needs a LevelController"}.line());
  }
}

// The game configuration: its shape and types, and the first level it names.
void check_config(const fs::path& content, std::vector<std::string>& problems) {
  using Quorvel::Config::GameConfig;
  const std::string file = std::string(GameConfig::PATH) + ".json";
  Quorvel::Config::GameConfig config;
  if (is_file(content / file)) {
    std::ifstream in(content / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that is not JSON is reported with the other resources; here only its members.
    std::vector<eng::LoadError> members;
    if (auto value = eng::parse_json(text.str())) config = GameConfig::FromValue(*value, &members);
    for (const auto& problem : members) problems.push_back(problem.line());
  }
  const std::string first = std::string(Quorvel::Dravik::ObjTag::LevelPath) + std::to_string(config.levelStart);
  if (!is_file(content / (first + ".json")))
    problems.push_back(eng::LoadError{
        first + ".json", "",
        "missing: the first level (levelStart " + std::to_string(config.levelStart) + " in " + file + ")"}
                           .line());
}

void check_services(const fs::path& content, std::vector<std::string>& problems) {
  const fs::path file = content / "services" / "default.json";
  std::error_code ec;
  // The simulated services have built-in defaults; a file there that cannot be read is a problem.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return;
  eng::World scratch;
  eng::ServiceHub services(scratch);
  if (auto error = services.load_settings(file)) {
    // The hub names the file as it was given; the report names it from the content folder.
    error->file = "services/default.json";
    problems.push_back(error->line());
  }
}

// Scripts are checked whole as play checks them, and what their invoke steps name against the
// registry: an unknown method would only fail when its step came due.
void check_scripts(const fs::path& content, const eng::Registry& registry, std::vector<std::string>& problems) {
  std::error_code ec;
  std::vector<fs::path> scripts;
  for (fs::directory_iterator it(content / "scripts", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".jsonl") scripts.push_back(it->path());
  std::sort(scripts.begin(), scripts.end());
  for (const auto& script : scripts) {
    // Named from the content folder, as every other problem validate reports.
    const std::string name = "scripts/" + script.filename().string();
    LoadedScript loaded = load_script(script);
    for (eng::LoadError& problem : loaded.problems) {
      problem.file = name;
      problems.push_back(problem.line());
    }
    for (const ScriptStep& step : loaded.steps)
      if (std::string problem = invoke_target_problem(step.step, registry); step.error.empty() && !problem.empty())
        problems.push_back(eng::LoadError::at_line(name, step.line, problem).line());
  }
}

}  // namespace

std::vector<std::string> validate_content(const fs::path& content_dir, const std::string& scene) {
  eng::Registry registry;
  eng::Resources resources(content_dir, registry);
  register_engine(resources, registry);
  // The scene play starts in and the levels it may start are prefabs whatever they look like: a
  // `{}` or `[]` there is checked as one, not passed over as a configuration file.
  std::vector<std::string> levels = listed_levels(resources, content_dir);
  std::vector<std::string> prefabs = levels;
  prefabs.push_back(scene);
  std::vector<std::string> problems = resources.validate_all(prefabs);
  check_required(content_dir, scene, problems);
  check_level_roots(resources, levels, problems);
  check_config(content_dir, problems);
  // What no single file shows: the level list against the level files.
  for (const auto& problem : Quorvel::Config::GameConfig::LevelListProblems(resources))
    problems.push_back(problem.line());
  check_services(content_dir, problems);
  check_scripts(content_dir, registry, problems);
  // Not content, but play draws no text without it.
  if (const auto font = eng::TextFont::find(); !font.error.empty())
    problems.push_back("font: " + font.error + "; play draws no text without it");
  // One line a problem, whatever the message holds.
  for (auto& line : problems)
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
  std::vector<std::string> unique;
  for (auto& line : problems)
    if (std::find(unique.begin(), unique.end(), line) == unique.end()) unique.push_back(std::move(line));
  return unique;
}

int run_validate(const fs::path& content_dir, const std::string& scene) {
  if (const auto problem = folder_problem(content_dir, "no content folder here"); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", content_dir.c_str(), problem.c_str());
    return kExitFailed;
  }
  const auto problems = validate_content(content_dir, scene);
  for (const auto& line : problems) std::printf("%s\n", line.c_str());
  if (problems.empty()) std::printf("%s: no problems\n", content_dir.c_str());
  return problems.empty() ? kExitOk : kExitFailed;
}

}  // namespace app
