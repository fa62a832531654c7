// Resources by path from the content tree ("LevelNormal/Level1" -> content/LevelNormal/Level1.json),
// cached and shared. A missing or invalid resource loads as nothing and says why (report()).
#pragma once
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/LoadError.h"

namespace eng {

class Node;
class World;
class Registry;

// A prefab or scene: the parsed node tree, ready to instantiate.
struct Prefab : Asset {
  static constexpr std::string_view kAssetKind = "prefab";
  std::string file;  // the file it came from, for error messages
  Value root;
};

class Resources;

// A prefab's tree built a part at a time ahead of its instantiation (a level to play next, over the
// frames before it starts). The tree stays out of the scene and inactive, so no component code runs
// and nothing finds or draws it, and its problems are told when it is instantiated: building ahead
// changes nothing but the frames the work is done in.
class PrefabBuild {
 public:
  ~PrefabBuild();  // a tree never instantiated goes with it
  PrefabBuild(const PrefabBuild&) = delete;
  PrefabBuild& operator=(const PrefabBuild&) = delete;

  // Builds on for about `seconds` of real time (at least one node); true once every node is made.
  bool advance(double seconds);
  [[nodiscard]] bool done() const;
  [[nodiscard]] const AssetPtr<Prefab>& prefab() const;

 private:
  friend class Resources;
  struct State;
  explicit PrefabBuild(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class Resources {
 public:
  // Loads one asset of a kind from a file; returns nullptr on failure with `error`'s pointer and
  // message set ("/shapes/0/color", "expected a colour"). `error.file` comes filled in: the file
  // as the content names it ("Sprites/UI/Button.json"), for reports about the file that still load.
  using Loader = std::function<std::shared_ptr<Asset>(Resources&, const std::filesystem::path& file,
                                                      std::string_view path, LoadError& error)>;

  Resources(std::filesystem::path content_root, const Registry& registry);

  [[nodiscard]] const std::filesystem::path& content_root() const { return root_; }
  [[nodiscard]] const Registry& registry() const { return registry_; }

  // Registers the loader of an asset kind and the file extensions it reads, in order of preference.
  // `folder`, when given, is the top content folder whose files are all of this kind, so that
  // validation checks them too (a .json file elsewhere that is no prefab is a configuration asset).
  void register_kind(std::string kind, std::vector<std::string> extensions, Loader loader, std::string folder = {});
  // The asset of `kind` at `path`, loaded once and cached; nullptr (and a report) when it fails.
  std::shared_ptr<const Asset> load(std::string_view kind, std::string_view path);
  // The same without a report: `error` says why instead.
  std::shared_ptr<const Asset> load(std::string_view kind, std::string_view path, LoadError& error);
  template <class T>
  AssetPtr<T> load(std::string_view path) {
    return std::dynamic_pointer_cast<const T>(load(T::kAssetKind, path));
  }
  // Starts reading and parsing the prefab at `path` on another thread, so that a later load() of it
  // (a level about to be played) finds it parsed instead of parsing in that frame. Nothing happens
  // when it is cached, already on its way or has no file; its problems are told by that load().
  void prefetch_prefab(std::string_view path);
  // A plain JSON resource (configuration assets); nullopt (and a report) when missing or invalid.
  std::optional<Value> load_json(std::string_view path);
  [[nodiscard]] bool exists(std::string_view kind, std::string_view path) const;
  // Why a resource path is refused (absolute, "..", backslashes, empty segments); "" when it is fine.
  [[nodiscard]] static std::string path_problem(std::string_view path);

  // Builds the prefab's tree under `parent` (a scene root when nullptr), then awakes and enables
  // what is active. Returns nullptr, building nothing, when the prefab has any error.
  Node* instantiate(const Prefab& prefab, World& world, Node* parent = nullptr);
  // Loads and instantiates in one go.
  Node* instantiate(std::string_view prefab_path, World& world, Node* parent = nullptr);
  // Starts building the prefab's tree a part at a time (see PrefabBuild); nullptr for no prefab.
  std::unique_ptr<PrefabBuild> begin_build(AssetPtr<Prefab> prefab, World& world);
  // Builds what is left of `build` and instantiates its tree as instantiate() does, reporting what
  // the whole build found. A build is instantiated once.
  Node* instantiate(PrefabBuild& build, Node* parent = nullptr);

  // Forgets every cached asset that nothing outside the cache holds any more (a level just
  // replaced, the sprites only it used); they load again when asked for. Returns how many went.
  std::size_t release_unused();
  [[nodiscard]] std::size_t cached_count() const { return cache_.size(); }

  // Problems found since the last take, one "file: /json/pointer: message" line each. When a World
  // is attached every problem is also reported there (trace kind "error").
  std::vector<std::string> take_report();
  void attach_world(World* world) { world_ = world; }
  void report(const LoadError& error);

  // Loads every resource under the content root; one line per problem. Prefabs are built (never
  // activated, so no component code runs) to check their fields and references. A JSON file that
  // does not look like a prefab is a configuration asset, unless its path is in `prefab_paths`.
  std::vector<std::string> validate_all(const std::vector<std::string>& prefab_paths = {});

 private:
  struct Kind {
    std::vector<std::string> extensions;
    Loader loader;
    std::string folder;
  };
  // The first existing file for the kind's extensions; empty when there is none.
  [[nodiscard]] std::filesystem::path find_file(const Kind& kind, std::string_view path) const;

  std::filesystem::path root_;
  const Registry& registry_;
  std::map<std::string, Kind, std::less<>> kinds_;
  std::map<std::string, std::shared_ptr<const Asset>, std::less<>> cache_;
  std::map<std::string, LoadError, std::less<>> failed_;  // kind and path of a failed load -> its error
  struct Parsed {
    std::shared_ptr<Asset> asset;
    LoadError error;  // its pointer and message
  };
  // Prefabs being parsed on another thread, by cache key; a couple at most.
  std::vector<std::pair<std::string, std::future<Parsed>>> prefetched_;
  std::vector<std::string> report_;
  World* world_ = nullptr;
};

}  // namespace eng
