#include "platform/data/Resources.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/core/NameSuggest.h"
#include "platform/core/World.h"
#include "platform/data/FieldCodec.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = std::move(text).str();
  return !in.bad();
}

std::string last_segment(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Paths starting with "/" are looked up in the World's scene, others below the prefab's root.
class TreeResolver : public RefResolver {
 public:
  TreeResolver(Node& root, World& world) : root_(root), world_(world) {}
  [[nodiscard]] Node* find_node(std::string_view path) const override {
    if (!path.empty() && path.front() == '/') return world_.find(path);
    return root_.find(path);
  }

 private:
  Node& root_;
  World& world_;
};

// Builds a prefab's tree inactive: the top node is held inactive until the caller activates it,
// so no component hook runs while the tree may still be thrown away.
class TreeBuilder {
 public:
  TreeBuilder(Resources& resources, World& world) : resources_(resources), world_(world) {}

  // The tree of `prefab` (a scene root when `parent` is null), with its references resolved.
  Node* build(const Prefab& prefab, FieldContext ctx, Node* parent) {
    stack_.push_back(prefab.path);
    Node* root = make_node(prefab.root, ctx, parent, default_name(prefab));
    stack_.pop_back();
    return root ? resolve(*root, ctx) : nullptr;
  }

  // The same a part at a time: begin() makes the top node, advance() builds on while `more()` says
  // so (at least one node a call), finish() builds the rest and resolves the references. The nodes
  // and errors come in the same order as build()'s.
  void begin(const Prefab& prefab, FieldContext& ctx) {
    stack_.push_back(prefab.path);
    begun_ = open_node(prefab.root, ctx, nullptr, default_name(prefab));
  }
  template <class More>
  bool advance(More&& more) {
    bool first = true;
    run(0, [&] { return std::exchange(first, false) || more(); });
    return open_.empty();
  }
  Node* finish(FieldContext& ctx) {
    run(0, [] { return true; });
    stack_.pop_back();
    Node* root = begun_.get();
    return root ? resolve(*root, ctx) : nullptr;
  }
  // Drops what is still to build (after a failure).
  void abandon() { open_.clear(); }

  [[nodiscard]] Node* top() const { return top_.get(); }
  [[nodiscard]] bool top_active() const { return top_active_; }

 private:
  // A node whose members are being read in authored order; its children are built one by one.
  struct OpenNode {
    const Value* value;
    FieldContext ctx;
    Node* node;
    std::size_t member = 0;  // the next member to read
    std::size_t child = 0;   // the next child, while that member is "children"
  };

  static std::string default_name(const Prefab& prefab) {
    return prefab.path.empty() ? "Prefab" : last_segment(prefab.path);
  }

  Node* resolve(Node& root, FieldContext& ctx) {
    const TreeResolver resolver(root, world_);
    const auto deferred = ctx.deferred();
    for (const auto& fn : deferred) fn(resolver);
    return &root;
  }

  void set_active(Node& node, bool active) {
    if (node.parent()) node.set_active(active);  // under an inactive parent: only the flag changes
    else top_active_ = active;
  }

  // The whole node and all below it.
  Node* make_node(const Value& v, FieldContext& ctx, Node* parent, const std::string& name) {
    const std::size_t depth = open_.size();
    Node* node = open_node(v, ctx, parent, name);
    run(depth, [] { return true; });
    return node;
  }

  // Makes the node and leaves its members to run(); a nested prefab is built whole.
  Node* open_node(const Value& v, FieldContext& ctx, Node* parent, const std::string& default_name) {
    if (!v.is_object()) return ctx.fail("expected a node object, found " + std::string(v.type_name())), nullptr;
    if (v.find("prefab")) return nested(v, ctx, parent);

    std::string name = default_name;
    if (const Value* n = v.find("name")) {
      if (n->is_string()) name = n->as_string();
      else ctx.child("name").fail("expected a string, found " + std::string(n->type_name()));
    } else {
      // Paths, taps and references find nodes by name; the tree is still built, under its default name.
      ctx.fail("a node needs a \"name\"");
    }
    Node& node = world_.create_node(std::move(name), parent);
    if (!parent) {
      node.set_active(false);
      top_ = Ref<Node>(&node);
      top_active_ = true;
    }
    open_.push_back(OpenNode{&v, ctx, &node});
    return &node;
  }

  // Reads the members of the nodes opened above `depth`, depth first; before each child it asks
  // `more()` whether to go on.
  template <class More>
  void run(std::size_t depth, More&& more) {
    while (open_.size() > depth) {
      OpenNode& top = open_.back();
      const auto& members = top.value->as_object();
      if (top.member == members.size()) {
        open_.pop_back();
        continue;
      }
      const auto& [key, member] = members[top.member];
      FieldContext at = top.ctx.child(key);
      if (key == "children" && member.is_array()) {
        if (top.child == member.as_array().size()) {
          ++top.member;
          continue;
        }
        if (!more()) return;
        const std::size_t i = top.child++;
        FieldContext item = at.child(i);
        open_node(member.as_array()[i], item, top.node, "Node");  // `top` may move from here on
        continue;
      }
      ++top.member;
      read_member(*top.node, key, member, at);
    }
  }

  void read_member(Node& node, const std::string& key, const Value& member, FieldContext& at) {
    if (key == "name") return;
    if (key == "active" || key == "tag" || key == "layer" || key == "transform") {
      common_member(node, key, member, at);
    } else if (key == "components") {
      components(node, member, at);
    } else if (key == "children") {
      at.fail("expected a list of nodes, found " + std::string(member.type_name()));
    } else {
      at.fail(unknown_name("node member", key,
                           {"name", "active", "tag", "layer", "transform", "components", "children", "prefab"}));
    }
  }

  // Members a node and a nested prefab's overrides share.
  void common_member(Node& node, const std::string& key, const Value& member, FieldContext& at) {
    if (key == "name") {
      std::string name;
      if (FieldCodec<std::string>::read(member, name, at)) node.set_name(std::move(name));
    } else if (key == "active") {
      bool active = true;
      if (FieldCodec<bool>::read(member, active, at)) set_active(node, active);
    } else if (key == "tag") {
      std::string tag;
      if (FieldCodec<std::string>::read(member, tag, at)) node.set_tag(std::move(tag));
    } else if (key == "layer") {
      int layer = 0;
      if (FieldCodec<int>::read(member, layer, at)) node.set_layer(layer);
    } else if (key == "transform") {
      transform(node, member, at);
    }
  }

  static void transform(Node& node, const Value& v, FieldContext& ctx) {
    if (!v.is_object()) return void(ctx.fail("expected a transform object, found " + std::string(v.type_name())));
    Transform& t = node.transform();
    for (const auto& [key, member] : v.as_object()) {
      FieldContext at = ctx.child(key);
      if (key == "position") {
        Vec3 p = t.local_position();
        if (read_vec(member, &p.x, 3, at)) t.set_local_position(p);
      } else if (key == "rotation") {
        Vec3 r = t.local_rotation();
        if (read_vec(member, &r.x, 3, at)) t.set_local_rotation(r);
      } else if (key == "scale") {
        Vec3 s = t.local_scale();
        if (read_vec(member, &s.x, 3, at)) t.set_local_scale(s);
      } else {
        at.fail(unknown_name("transform member", key, {"position", "rotation", "scale"}));
      }
    }
  }

  void components(Node& node, const Value& v, FieldContext& ctx) {
    if (!v.is_array()) return void(ctx.fail("expected a list of components, found " + std::string(v.type_name())));
    const Registry& registry = resources_.registry();
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
      const Value& item = v.as_array()[i];
      FieldContext at = ctx.child(i);
      if (!item.is_object()) {
        at.fail("expected a component {\"type\": ...}, found " + std::string(item.type_name()));
        continue;
      }
      const Value* type = item.find("type");
      if (!type || !type->is_string()) {
        at.child("type").fail("expected the component's type name as a string");
        continue;
      }
      const TypeInfo* info = registry.find(type->as_string());
      std::unique_ptr<Component> made = info ? registry.create(type->as_string()) : nullptr;
      if (!made) {
        at.child("type").fail(unknown_name("component type", type->as_string(), registry.type_names()));
        continue;
      }
      Component& component = node.attach(std::move(made));
      for (const auto& [key, member] : item.as_object()) {
        if (key == "type") continue;
        FieldContext field_at = at.child(key);
        if (const FieldInfo* field = info->find_field(key)) {
          field->read(component, member, field_at);
        } else if (key == "enabled") {
          bool enabled = true;
          if (FieldCodec<bool>::read(member, enabled, field_at)) component.set_enabled(enabled);
        } else {
          std::vector<std::string> fields = {"enabled"};
          for (const auto& f : info->fields) fields.push_back(f.name);
          field_at.fail(type->as_string() + " has no field '" + key + "'" + name_hint(key, fields));
        }
      }
      for (const FieldInfo& field : info->fields) {
        if (!field.required) continue;
        const Value* given = item.find(field.name);
        if (!given || given->is_null())
          at.child(field.name)
              .fail(type->as_string() + " needs '" + field.name + "': it is required and was " +
                    (given ? "null" : "left out"));
      }
    }
  }

  Node* nested(const Value& v, FieldContext& ctx, Node* parent) {
    FieldContext at_prefab = ctx.child("prefab");
    const Value& ref = *v.find("prefab");
    if (!ref.is_string()) return at_prefab.fail("expected a prefab path"), nullptr;
    bool ok = true;
    for (const auto& [key, member] : v.as_object())
      if (key != "prefab" && key != "name" && key != "active" && key != "tag" && key != "layer" && key != "transform")
        ok = ctx.child(key).fail("a nested prefab takes only name, active, tag, layer and transform");
    if (!ok) return nullptr;
    const std::string& path = ref.as_string();
    if (std::find(stack_.begin(), stack_.end(), path) != stack_.end())
      return at_prefab.fail("prefab '" + path + "' contains itself"), nullptr;
    LoadError error;
    auto prefab = std::dynamic_pointer_cast<const Prefab>(resources_.load(Prefab::kAssetKind, path, error));
    if (!prefab) return at_prefab.fail("cannot load prefab '" + path + "' (" + error.line() + ")"), nullptr;
    Node* root = build(*prefab, ctx.nested(prefab->file), parent);
    if (!root) return nullptr;
    for (const auto& [key, member] : v.as_object()) {
      if (key == "prefab") continue;
      FieldContext at = ctx.child(key);
      common_member(*root, key, member, at);
    }
    return root;
  }

  Resources& resources_;
  World& world_;
  std::vector<std::string> stack_;  // prefabs being built, to refuse one that contains itself
  std::vector<OpenNode> open_;      // nodes whose members are still to read, outermost first
  Ref<Node> begun_;                 // the top node of begin()
  Ref<Node> top_;
  bool top_active_ = true;
};

struct BuildResult {
  Node* root = nullptr;  // null when anything failed (the tree is gone then)
  bool active = true;
  std::vector<LoadError> errors;  // every problem, those the tree survives included
};

// What a build came to: the tree when it has no error, and every problem either way.
BuildResult tree_result(FieldContext& ctx, const TreeBuilder& builder, World& world) {
  BuildResult result;
  result.errors = ctx.errors();
  Node* root = builder.top();
  if (!result.errors.empty() || !root) {
    if (root) world.destroy_immediate(*root);
    if (result.errors.empty()) result.errors.push_back(LoadError{ctx.file(), "", "the prefab has no node"});
    result.errors.insert(result.errors.end(), ctx.warnings().begin(), ctx.warnings().end());
    return result;
  }
  // An asset that could not be loaded leaves its field empty; the tree stands.
  result.errors = ctx.warnings();
  result.root = root;
  result.active = builder.top_active();
  return result;
}

FieldContext tree_context(Resources& resources, const Prefab& prefab) {
  return FieldContext(prefab.file.empty() ? prefab.path : prefab.file, "", &resources, &resources.registry());
}

// Runs a step of building; what it throws is a problem of the prefab, and the build stops there.
template <class Step>
bool guarded(FieldContext& ctx, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    ctx.fail(std::string("failed while building: ") + e.what());
  } catch (...) {
    ctx.fail("failed while building");
  }
  return false;
}

BuildResult build_tree(Resources& resources, const Prefab& prefab, World& world) {
  FieldContext ctx = tree_context(resources, prefab);
  TreeBuilder builder(resources, world);
  guarded(ctx, [&] { builder.build(prefab, ctx, nullptr); });
  return tree_result(ctx, builder, world);
}

// Attaches a built tree under `parent` while still inactive, then activates it: awake and enable
// run pre-order, before this returns.
Node* place(const BuildResult& built, Node* parent) {
  const Ref<Node> root(built.root);
  if (parent) built.root->set_parent(parent);
  if (root && built.active) built.root->set_active(true);
  return root.get();
}

}  // namespace

struct PrefabBuild::State {
  State(Resources& r, World& w, AssetPtr<Prefab> p)
      : world(w), prefab(std::move(p)), ctx(tree_context(r, *prefab)), builder(r, w) {}
  World& world;
  AssetPtr<Prefab> prefab;
  FieldContext ctx;
  TreeBuilder builder;
  bool built = false;   // every node is made (or the build failed)
  bool failed = false;  // something threw: the tree is not finished
  bool used = false;    // instantiated: the tree belongs to the scene
};

PrefabBuild::PrefabBuild(std::unique_ptr<State> state) : state_(std::move(state)) {}

PrefabBuild::~PrefabBuild() {
  if (!state_ || state_->used) return;
  // A live node means a live World: an unused tree goes with its problems untold.
  if (Node* top = state_->builder.top()) state_->world.discard_staged(*top);
}

bool PrefabBuild::advance(double seconds) {
  State& s = *state_;
  if (s.built || s.used) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const auto more = [&] { return std::chrono::steady_clock::now() < until; };
  if (!guarded(s.ctx, [&] { s.built = s.builder.advance(more); })) {
    s.builder.abandon();
    s.built = s.failed = true;
  }
  return s.built;
}

bool PrefabBuild::done() const { return state_->built || state_->used; }

const AssetPtr<Prefab>& PrefabBuild::prefab() const { return state_->prefab; }

namespace {

// Touches nothing but the file: prefetch_prefab runs it on another thread.
std::shared_ptr<Asset> read_prefab(const fs::path& file, std::string_view path, LoadError& error) {
  std::string text;
  if (!read_file(file, text)) return error.message = "cannot read the file", nullptr;
  JsonError json_error;
  auto root = parse_json(text, &json_error);
  if (!root) return error.message = json_error.message, nullptr;
  if (!root->is_object())
    return error.message = "a prefab is a JSON object, found " + std::string(root->type_name()), nullptr;
  auto prefab = std::make_shared<Prefab>();
  prefab->file = std::string(path) + ".json";
  prefab->root = std::move(*root);
  return prefab;
}

bool looks_like_prefab(const Value& v) {
  return v.is_object() && (v.find("name") || v.find("children") || v.find("components") || v.find("prefab"));
}

}  // namespace

Resources::Resources(fs::path content_root, const Registry& registry)
    : root_(std::move(content_root)), registry_(registry) {
  register_kind(std::string(Prefab::kAssetKind), {".json"},
                [](Resources&, const fs::path& file, std::string_view path,
                   LoadError& error) -> std::shared_ptr<Asset> { return read_prefab(file, path, error); });
}

void Resources::register_kind(std::string kind, std::vector<std::string> extensions, Loader loader,
                              std::string folder) {
  kinds_[std::move(kind)] = Kind{std::move(extensions), std::move(loader), std::move(folder)};
}

std::string Resources::path_problem(std::string_view path) {
  if (path.empty()) return "an empty resource path";
  if (path.front() == '/') return "absolute paths are refused";
  if (path.find('\\') != std::string_view::npos) return "backslashes are refused";
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    const std::string_view segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (segment.empty()) return "empty path segments are refused";
    if (segment == "..") return "'..' segments are refused";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return {};
}

fs::path Resources::find_file(const Kind& kind, std::string_view path) const {
  for (const auto& ext : kind.extensions) {
    fs::path file = root_ / (std::string(path) + ext);
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return {};
}

std::shared_ptr<const Asset> Resources::load(std::string_view kind, std::string_view path, LoadError& error) {
  if (std::string problem = path_problem(path); !problem.empty())
    return error = LoadError{std::string(path), "", std::move(problem)}, nullptr;
  std::string key(kind);
  key += '\n';
  key += path;
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // A resource that failed is not read again: a broken 10 MB sound used by 81 actions was read 81 times.
  if (auto it = failed_.find(key); it != failed_.end()) return error = it->second, nullptr;

  auto k = kinds_.find(kind);
  if (k == kinds_.end())
    return error = LoadError{std::string(path), "", "no asset kind '" + std::string(kind) + "'"}, nullptr;
  const fs::path file = find_file(k->second, path);
  if (file.empty()) {
    std::string tried;
    for (const auto& ext : k->second.extensions) tried += (tried.empty() ? "" : ", ") + std::string(path) + ext;
    error = LoadError{std::string(path), "", "no " + std::string(kind) + " file (looked for " + tried + ")"};
    return nullptr;
  }
  // The loader fills in where in the file and what is wrong; the file is named as the content names it.
  LoadError problem{file.lexically_relative(root_).generic_string(), "", ""};
  std::shared_ptr<Asset> asset;
  const auto ahead =
      std::find_if(prefetched_.begin(), prefetched_.end(), [&](const auto& p) { return p.first == key; });
  try {
    if (ahead != prefetched_.end()) {
      Parsed parsed = ahead->second.get();  // waits, when the other thread is not done yet
      prefetched_.erase(ahead);
      asset = std::move(parsed.asset);
      problem.pointer = std::move(parsed.error.pointer);
      problem.message = std::move(parsed.error.message);
    } else {
      asset = k->second.loader(*this, file, path, problem);
    }
  } catch (const std::exception& e) {
    asset = nullptr;
    problem.pointer.clear();
    problem.message = std::string("failed to load: ") + e.what();
  } catch (...) {
    asset = nullptr;
    problem.pointer.clear();
    problem.message = "failed to load";
  }
  if (!asset) {
    if (problem.message.empty()) problem.message = "failed to load";
    error = problem;
    failed_.emplace(std::move(key), std::move(problem));
    return nullptr;
  }
  asset->path = std::string(path);
  cache_.emplace(std::move(key), asset);
  return asset;
}

std::shared_ptr<const Asset> Resources::load(std::string_view kind, std::string_view path) {
  LoadError error;
  auto asset = load(kind, path, error);
  if (!asset) report(error);
  return asset;
}

std::optional<Value> Resources::load_json(std::string_view path) {
  if (std::string problem = path_problem(path); !problem.empty()) {
    report(LoadError{std::string(path), "", problem});
    return std::nullopt;
  }
  const std::string rel = std::string(path) + ".json";
  std::string text;
  std::error_code ec;
  if (!fs::is_regular_file(root_ / rel, ec) || !read_file(root_ / rel, text)) {
    report(LoadError{rel, "", "no such file"});
    return std::nullopt;
  }
  JsonError error;
  auto value = parse_json(text, &error);
  if (!value) report(LoadError{rel, "", error.message});
  return value;
}

void Resources::prefetch_prefab(std::string_view path) {
  if (!path_problem(path).empty()) return;
  std::string key(Prefab::kAssetKind);
  key += '\n';
  key += path;
  if (cache_.count(key)) return;
  for (const auto& p : prefetched_)
    if (p.first == key) return;
  const auto k = kinds_.find(Prefab::kAssetKind);
  if (k == kinds_.end()) return;
  fs::path file = find_file(k->second, path);
  if (file.empty()) return;
  // Only the newest two are kept: one that was asked for and never loaded goes (after it is done).
  if (prefetched_.size() >= 2) prefetched_.erase(prefetched_.begin());
#ifdef __EMSCRIPTEN__
  constexpr auto policy = std::launch::deferred;  // no threads in the browser: parsed when loaded
#else
  constexpr auto policy = std::launch::async;
#endif
  prefetched_.emplace_back(std::move(key), std::async(policy, [file = std::move(file), path = std::string(path)] {
                             Parsed parsed;
                             try {
                               parsed.asset = read_prefab(file, path, parsed.error);
                             } catch (const std::exception& e) {
                               parsed.asset = nullptr;
                               parsed.error = LoadError{{}, "", std::string("failed to load: ") + e.what()};
                             } catch (...) {
                               parsed.asset = nullptr;
                               parsed.error = LoadError{{}, "", "failed to load"};
                             }
                             return parsed;
                           }));
}

bool Resources::exists(std::string_view kind, std::string_view path) const {
  if (!path_problem(path).empty()) return false;
  auto k = kinds_.find(kind);
  return k != kinds_.end() && !find_file(k->second, path).empty();
}

Node* Resources::instantiate(const Prefab& prefab, World& world, Node* parent) {
  if (parent && &parent->world() != &world) {
    report(LoadError{(prefab.file.empty() ? prefab.path : prefab.file), "", "the parent belongs to another world"});
    return nullptr;
  }
  BuildResult built = build_tree(*this, prefab, world);
  for (const LoadError& e : built.errors) report(e);
  if (!built.root) return nullptr;
  return place(built, parent);
}

std::unique_ptr<PrefabBuild> Resources::begin_build(AssetPtr<Prefab> prefab, World& world) {
  if (!prefab) return nullptr;
  auto state = std::make_unique<PrefabBuild::State>(*this, world, std::move(prefab));
  PrefabBuild::State& s = *state;
  if (!guarded(s.ctx, [&] { s.builder.begin(*s.prefab, s.ctx); })) {
    s.builder.abandon();
    s.built = s.failed = true;
  }
  if (Node* top = s.builder.top()) world.stage(*top);
  return std::unique_ptr<PrefabBuild>(new PrefabBuild(std::move(state)));
}

Node* Resources::instantiate(PrefabBuild& build, Node* parent) {
  PrefabBuild::State& s = *build.state_;
  const Prefab& prefab = *s.prefab;
  if (s.used) {
    report(LoadError{(prefab.file.empty() ? prefab.path : prefab.file), "", "this build was instantiated already"});
    return nullptr;
  }
  if (parent && &parent->world() != &s.world) {
    report(LoadError{(prefab.file.empty() ? prefab.path : prefab.file), "", "the parent belongs to another world"});
    return nullptr;
  }
  s.used = true;
  // Back among the roots first: a scene path resolved now may lead into the tree itself.
  if (Node* top = s.builder.top()) s.world.unstage(*top);
  if (!s.failed) guarded(s.ctx, [&] { s.builder.finish(s.ctx); });
  BuildResult built = tree_result(s.ctx, s.builder, s.world);
  for (const LoadError& e : built.errors) report(e);
  if (!built.root) return nullptr;
  return place(built, parent);
}

Node* Resources::instantiate(std::string_view prefab_path, World& world, Node* parent) {
  auto prefab = load<Prefab>(prefab_path);
  if (!prefab) return nullptr;
  return instantiate(*prefab, world, parent);
}

std::vector<std::string> Resources::take_report() {
  std::vector<std::string> out = std::move(report_);
  report_.clear();
  return out;
}

void Resources::report(const LoadError& error) {
  if (world_) world_->report_error(error.where(), error.message);
  report_.push_back(error.line());
}

std::size_t Resources::release_unused() {
  // An asset may hold others (a prefab its nested prefabs): repeat until nothing more goes.
  std::size_t released = 0;
  for (std::size_t before = 0; before != cache_.size();) {
    before = cache_.size();
    released += std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  return released;
}

std::vector<std::string> Resources::validate_all(const std::vector<std::string>& prefab_paths) {
  // Problems go to our own list for the duration, not to the game's report or world.
  std::vector<std::string> saved = std::move(report_);
  report_.clear();
  World* saved_world = world_;
  world_ = nullptr;

  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) files.push_back(it->path());
  }
  if (ec) report(LoadError{root_.generic_string(), "", "cannot list the content folder: " + ec.message()});
  std::sort(files.begin(), files.end());

  std::vector<std::shared_ptr<const Prefab>> prefabs;
  for (const auto& file : files) {
    const std::string rel = file.lexically_relative(root_).generic_string();
    const std::string ext = file.extension().string();
    const std::string path = rel.substr(0, rel.size() - ext.size());
    // A file in a kind's own folder is of that kind, whatever its extension.
    const Kind* owner = nullptr;
    const std::string* owner_name = nullptr;
    for (const auto& [kind, info] : kinds_)
      if (!info.folder.empty() && rel.starts_with(info.folder + "/")) {
        owner = &info;
        owner_name = &kind;
        break;
      }
    if (owner) {
      if (std::find(owner->extensions.begin(), owner->extensions.end(), ext) == owner->extensions.end()) continue;
      if (std::string problem = path_problem(path); !problem.empty()) {
        report(LoadError{rel, "", problem});
        continue;
      }
      load(*owner_name, path);
      continue;
    }
    if (ext == ".json") {
      std::string text;
      if (!read_file(file, text)) {
        report(LoadError{rel, "", "cannot read the file"});
        continue;
      }
      JsonError error;
      auto value = parse_json(text, &error);
      if (!value) {
        report(LoadError{rel, "", error.message});
        continue;
      }
      // A configuration asset: parsing is the check; unless the game uses the file as a prefab.
      if (!looks_like_prefab(*value) && std::find(prefab_paths.begin(), prefab_paths.end(), path) == prefab_paths.end())
        continue;
      if (std::string problem = path_problem(path); !problem.empty()) {
        report(LoadError{rel, "", problem});
        continue;
      }
      if (auto prefab = load<Prefab>(path)) prefabs.push_back(prefab);
      continue;
    }
    // Other files are checked by the kind that reads their extension, if any.
    for (const auto& [kind, info] : kinds_)
      if (std::find(info.extensions.begin(), info.extensions.end(), ext) != info.extensions.end()) {
        if (path_problem(path).empty()) load(kind, path);
        break;
      }
  }

  // Pass one builds every prefab side by side so that scene paths ("/Main/UI") between them
  // resolve; pass two checks each against that scene. Nothing is activated: no component runs.
  {
    World scratch;
    for (const auto& prefab : prefabs) build_tree(*this, *prefab, scratch);
    for (const auto& prefab : prefabs) {
      BuildResult built = build_tree(*this, *prefab, scratch);
      for (const LoadError& e : built.errors) report(e);
      if (built.root) scratch.destroy_immediate(*built.root);
    }
  }

  std::vector<std::string> lines;
  std::set<std::string> seen;
  for (auto& line : report_)
    if (seen.insert(line).second) lines.push_back(one_line(line));
  report_ = std::move(saved);
  world_ = saved_world;
  return lines;
}

}  // namespace eng
