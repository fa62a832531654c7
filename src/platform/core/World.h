// The World owns the scene, the clock and every update list, and runs the frame loop:
// time, fixed steps, starts, updates, routines and invokes, systems (tweens, skeletons), deferred
// destruction, render. Headless, time advances by exactly 1/60 s per frame, derived from the frame
// count so that waits end on the frame a person would predict.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Tracer.h"

namespace eng {

// Phases in which engine modules (tweens, skeletons, audio, render, services) run once per frame.
enum class Phase : std::uint8_t { BeforeUpdate, AfterRoutines, Systems, Render };

struct WorldOptions {
  double frame_seconds = 1.0 / 60.0;
  double fixed_seconds = 0.02;
  std::uint64_t seed = 1;
  bool headless = true;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- scene ---
  // Creates an active scene root (or a child of `parent`).
  Node& create_node(std::string name, Node* parent = nullptr);
  [[nodiscard]] std::size_t root_count() const { return roots_.size(); }
  [[nodiscard]] Node* root(std::size_t index) const { return index < roots_.size() ? roots_[index].get() : nullptr; }
  // Finds a node by path from a scene root ("Main/UI/Menu"); the first root with that name wins.
  [[nodiscard]] Node* find(std::string_view path) const;
  // First component of type T on an active node of the scene, in tree order.
  template <class T>
  [[nodiscard]] T* find_first(bool include_inactive = false) const {
    for (const auto& r : roots_)
      if (auto* t = r->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  // Marks a node (and all below it) or one component for destruction at the end of this frame.
  void destroy(Node& node);
  void destroy(Component& component);
  // Destroys a node and all below it at once: disable and destroy hooks run now and it is freed.
  // While the engine calls hooks (during a frame, an activation, an application broadcast) the code
  // of that tree may be running: then the node leaves the scene at once (disabled, no longer found,
  // updated or drawn) and is freed at the end of the frame. See Node.h for the tree's rules.
  void destroy_immediate(Node& node);
  // Destroys every scene root but the kept ones, as unloading a scene does (deferred as above).
  void clear_scene();
  // Destroys every root, kept ones too, as quitting does.
  void destroy_all();
  // Keeps a root node alive across clear_scene (the "don't destroy on load" rule).
  void keep_across_scenes(Node& root);
  // Takes an inactive scene root out of the scene while it is being built over several frames:
  // nothing finds, walks, updates or draws it; unstage() gives it back as the last root. The World
  // frees what is still staged when it goes.
  void stage(Node& root);
  void unstage(Node& root);
  // A staged tree no one will use: destroyed as destroy() does. Nothing happens to a root that is
  // not staged (the World has taken it back to free it with the scene).
  void discard_staged(Node& root);

  // --- frame loop ---
  // Runs one frame. `real_delta` is used only by a windowed driver (headless: the fixed frame time).
  void step(double real_delta = -1);
  // Runs frames until game time reaches `seconds` (or stop is requested).
  void run_until(double seconds);
  void request_stop() { stop_requested_ = true; }
  [[nodiscard]] bool stop_requested() const { return stop_requested_; }

  // Application life: pause/resume and focus reach every active, enabled component.
  void set_application_paused(bool paused);
  void set_application_focused(bool focused);
  [[nodiscard]] bool application_paused() const { return app_paused_; }
  [[nodiscard]] bool application_focused() const { return app_focused_; }

  // --- time ---
  [[nodiscard]] double time() const { return time_; }            // game seconds since start
  [[nodiscard]] double real_time() const { return real_time_; }  // real seconds since start
  [[nodiscard]] double delta_time() const { return delta_; }
  [[nodiscard]] double fixed_delta_time() const { return options_.fixed_seconds; }
  [[nodiscard]] std::int64_t frame_count() const { return frame_; }
  [[nodiscard]] bool headless() const { return options_.headless; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  [[nodiscard]] int target_frame_rate() const { return target_frame_rate_; }

  [[nodiscard]] Random& random() { return random_; }

  // --- modules and outside services ---
  using SystemFn = std::function<void(World&)>;
  // Adds a per-frame system; returns an id for remove_system. Systems added while a phase runs
  // run from the next frame on; one removed then (itself or another) does not run again.
  int add_system(Phase phase, SystemFn fn);
  void remove_system(int id);
  // Runs `fn` on the main thread at the routine phase of a later frame (at least `frames` ahead).
  void post(std::function<void()> fn, std::int64_t frames = 1);

  // --- diagnostics ---
  void set_tracer(Tracer* tracer) { tracer_ = tracer; }
  [[nodiscard]] Tracer* tracer() const { return tracer_; }
  void trace(std::string_view kind, Value members) {
    if (tracer_) tracer_->record(kind, std::move(members));
  }
  // An error with its place; traced as kind "error" and counted.
  void report_error(std::string_view where, std::string_view message);
  // An error that fails the run: reported as above, and failed() says so from then on.
  void report_failure(std::string_view where, std::string_view message);
  // The run has failed for a problem reported elsewhere.
  void mark_failed() { failed_ = true; }
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] std::size_t error_count() const { return error_count_; }
  void set_error_listener(std::function<void(std::string_view, std::string_view)> fn) {
    error_listener_ = std::move(fn);
  }
  // The engine log; the game may switch it off for the whole run.
  void set_log_enabled(bool enabled) { log_enabled_ = enabled; }
  [[nodiscard]] bool log_enabled() const { return log_enabled_; }
  void log(std::string_view level, std::string_view text);

  // Services and modules attach their per-world state here by type.
  template <class T>
  T& service() {
    const std::size_t index = service_index<T>();
    if (index >= service_slots_.size()) service_slots_.resize(index + 1, nullptr);
    HolderBase*& slot = service_slots_[index];
    if (!slot) {
      services_.push_back(std::make_unique<Holder<T>>());  // owned in the order made
      slot = services_.back().get();
    }
    return static_cast<Holder<T>*>(slot)->value;
  }

 private:
  friend class Node;
  friend class Component;
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  // A dense number per service type, the same in every World: the lookup is one index.
  static std::size_t next_service_index();
  template <class T>
  static std::size_t service_index() {
    static const std::size_t index = next_service_index();
    return index;
  }
  struct System {
    int id;
    Phase phase;
    SystemFn fn;
    bool removed = false;
  };
  struct Posted {
    std::int64_t frame;
    std::function<void()> fn;
  };

  void drop_removed_systems();
  void queue_start(Component& c);
  void add_updatable(Component& c);
  void remove_updatable(Component& c);
  void add_timer_host(Component& c);
  void remove_timer_host(Component& c);
  // Takes a component that is being destroyed off every list (start queue, updates, timers).
  void forget(Component& c);
  void run_phase(Phase phase);
  void run_starts();
  void run_updates(bool fixed);
  void run_timers();
  void flush_destroyed();
  void free_tree(Node& node);
  void free_removed();  // what destroy_immediate took out of the scene while hooks ran
  void destroy_component_now(Component& c);
  // Held while the engine calls component hooks: immediate destruction is deferred meanwhile.
  struct HookScope {
    explicit HookScope(World& w) : world(w) { ++world.hook_depth_; }
    ~HookScope() {
      if (--world.hook_depth_ == 0 && !world.removed_.empty()) world.free_removed();
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    World& world;
  };
  void broadcast(const std::function<void(Component&)>& fn);

  WorldOptions options_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::unique_ptr<Node>> staged_;  // out of the scene until unstaged
  std::vector<Node*> kept_roots_;
  std::vector<Component*> start_queue_;
  // Components whose update (fixed update) runs; one whose hook turns out to be the default
  // leaves its list, and is never added again.
  struct UpdateList {
    std::vector<Component*> items;
    bool dirty = false;
  };
  UpdateList updatables_;
  UpdateList fixed_updatables_;
  std::vector<Component*> timer_hosts_;
  bool timer_hosts_dirty_ = false;
  std::vector<Ref<Node>> destroy_nodes_;
  std::vector<Ref<Node>> freeing_;        // room for flush_destroyed, kept across frames
  std::vector<Ref<Component>> starting_;  // room for run_starts, kept across frames
  std::vector<Ref<Component>> destroy_components_;
  std::vector<std::unique_ptr<Node>> removed_;  // out of the scene, freed at the end of the frame
  int hook_depth_ = 0;
  std::vector<System> systems_;
  int running_phases_ = 0;        // systems are only marked removed while a phase runs
  bool systems_removed_ = false;  // some are marked, to be dropped when no phase runs
  int next_system_id_ = 1;
  std::vector<Posted> posted_;
  std::vector<std::unique_ptr<HolderBase>> services_;
  std::vector<HolderBase*> service_slots_;  // by service_index
  Tracer* tracer_ = nullptr;
  std::function<void(std::string_view, std::string_view)> error_listener_;
  std::size_t error_count_ = 0;
  bool failed_ = false;
  bool log_enabled_ = true;
  Random random_;
  detail::RoutineClock clock_;
  std::int64_t frame_ = 0;
  std::int64_t fixed_steps_ = 0;
  double time_ = 0;
  double real_time_ = 0;
  double delta_ = 0;
  int target_frame_rate_ = -1;
  bool app_paused_ = false;
  bool app_focused_ = true;
  bool first_frame_done_ = false;
  bool stop_requested_ = false;
};

}  // namespace eng
