/*
 * Runs the frame loop and controls when nodes and components join the lists, leave them and are
 * freed. step() sets the clock, then runs the phases, fixed updates, starts, updates and timers,
 * frees what was destroyed and renders last. Hooks may add, remove or destroy objects in the
 * middle of a walk, so removals null a slot or mark an entry, batches are moved out before they
 * run, and compaction waits for the end. hook_depth_ decides whether destroy_immediate frees a
 * tree at once or parks it in removed_.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace eng {

World::World(WorldOptions options) : options_(options), random_(options.seed) {
  clock_ = {0, 0, -1};
  frame_ = -1;  // the first step is frame 0, at game time 0
}

World::~World() {
  // Nodes go first, while the systems and the posted list still exist, because destroy hooks may
  // use them. Callbacks still posted are dropped without being run.
  destroy_all();
  posted_.clear();
  systems_.clear();
}

std::size_t World::next_service_index() {
  // One counter serves all Worlds in the process; it is atomic so that two threads asking for new
  // types get different numbers.
  static std::atomic<std::size_t> next{0};
  return next++;
}

Node& World::create_node(std::string name, Node* parent) {
  auto owned = std::make_unique<Node>(*this, std::move(name));
  Node& node = *owned;
  node.parent_ = parent;
  if (parent) parent->children_.push_back(std::move(owned));
  else roots_.push_back(std::move(owned));
  node.active_in_hierarchy_ = parent ? parent->active_in_hierarchy_ : true;
  return node;
}

// For "Main/UI/Menu" the head is "Main" and the rest "UI/Menu". A root that matches the head but
// lacks the rest does not end the search: the next root of that name is tried.
Node* World::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& r : roots_)
    if (r->name() == head)
      if (Node* n = r->find(rest)) return n;
  return nullptr;
}

void World::destroy(Node& node) {
  if (node.destroy_pending_) return;
  node.destroy_pending_ = true;
  // Held as a Ref because the node may be freed earlier along with its parent; the flush then
  // skips it.
  destroy_nodes_.emplace_back(&node);
}

void World::destroy(Component& component) {
  if (component.destroy_pending_) return;
  component.destroy_pending_ = true;
  destroy_components_.emplace_back(&component);
}

// Climbs to the top first, since clear_scene compares roots only: keeping a child keeps its whole
// tree.
void World::keep_across_scenes(Node& root) {
  Node* top = &root;
  while (top->parent_) top = top->parent_;
  if (std::find(kept_roots_.begin(), kept_roots_.end(), top) == kept_roots_.end()) kept_roots_.push_back(top);
}

void World::stage(Node& root) {
  // Children, active nodes and roots that are already staged are left as they are.
  if (root.parent_ || root.active_in_hierarchy_) return;
  const auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &root; });
  if (it == roots_.end()) return;
  staged_.push_back(std::move(*it));
  roots_.erase(it);
}

void World::unstage(Node& root) {
  const auto it = std::find_if(staged_.begin(), staged_.end(), [&](const auto& p) { return p.get() == &root; });
  if (it == staged_.end()) return;
  roots_.push_back(std::move(*it));
  staged_.erase(it);
}

void World::discard_staged(Node& root) {
  if (std::none_of(staged_.begin(), staged_.end(), [&](const auto& p) { return p.get() == &root; })) return;
  // The tree must be back among the roots before it is queued, because free_tree does not look in
  // staged_.
  unstage(root);
  destroy(root);
}

void World::clear_scene() {
  // Collected first, since destroy_immediate takes entries out of roots_ and would upset a loop
  // over it.
  std::vector<Node*> doomed;
  for (const auto& r : roots_)
    if (std::find(kept_roots_.begin(), kept_roots_.end(), r.get()) == kept_roots_.end()) doomed.push_back(r.get());
  for (Node* n : doomed) destroy_immediate(*n);
}

void World::destroy_all() {
  while (!staged_.empty()) unstage(*staged_.back());
  // With the staged trees returned and this list empty, clear_scene spares no root.
  kept_roots_.clear();
  clear_scene();
}

void World::destroy_immediate(Node& node) {
  if (hook_depth_ == 0) {
    free_tree(node);
    return;
  }
  if (node.removed_) return;
  // The whole tree is marked before it is deactivated, so a disable hook that destroys part of it
  // again returns early from destroy() or destroy_immediate().
  auto mark = [](Node& n, auto& self) -> void {
    n.removed_ = n.destroy_pending_ = true;
    for (const auto& child : n.children_) self(*child, self);
  };
  mark(node, mark);
  if (node.active_in_hierarchy_) node.deactivate_tree();
  // kept_roots_ holds plain pointers, so the entry has to go before the node is freed.
  kept_roots_.erase(std::remove(kept_roots_.begin(), kept_roots_.end(), &node), kept_roots_.end());
  if (std::unique_ptr<Node> owned = node.detach_child(&node)) removed_.push_back(std::move(owned));
}

void World::free_tree(Node& node) {
  // Destroy hooks for the whole subtree first, then free it.
  auto walk = [](Node& n, auto& self) -> void {
    n.destroy_pending_ = true;
    n.active_in_hierarchy_ = false;
    // Indexed loops read the size again each time, so a component or child appended by a destroy
    // hook is visited too and no iterator goes stale.
    for (std::size_t i = 0; i < n.components_.size(); ++i) n.components_[i]->drive_destroy();
    for (std::size_t i = 0; i < n.children_.size(); ++i) self(*n.children_[i], self);
  };
  walk(node, walk);
  kept_roots_.erase(std::remove(kept_roots_.begin(), kept_roots_.end(), &node), kept_roots_.end());
  std::unique_ptr<Node> owned = node.detach_child(&node);
  // A tree that destroy_immediate took out is owned by removed_. Moving it out leaves a null slot,
  // which free_removed skips and erases.
  if (!owned) {
    const auto it = std::find_if(removed_.begin(), removed_.end(), [&](const auto& p) { return p.get() == &node; });
    if (it != removed_.end()) owned = std::move(*it);
  }
  owned.reset();
}

void World::destroy_component_now(Component& c) {
  c.drive_destroy();
  auto& list = c.node_->components_;
  // Looked up after the hook has run, because the hook may have changed the list.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::flush_destroyed() {
  // Destroying can mark more for destruction (destroy hooks); loop until nothing is left.
  while (!destroy_components_.empty() || !destroy_nodes_.empty() || !removed_.empty()) {
    // The batch is moved out so that hooks can queue further components; the outer loop takes
    // those on its next pass.
    auto components = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& ref : components)
      if (Component* c = ref.get()) destroy_component_now(*c);
    std::vector<Ref<Node>> nodes;
    nodes.swap(freeing_);
    nodes.swap(destroy_nodes_);  // destroy_nodes_ takes the spare room of the last frame
    // If a parent and its child are both queued, freeing the parent first empties the child's Ref.
    for (auto& ref : nodes)
      if (Node* n = ref.get()) free_tree(*n);
    nodes.clear();
    freeing_.swap(nodes);
    free_removed();
  }
}

void World::free_removed() {
  // While this is held, destroy_immediate in a hook appends to removed_, and the loop below
  // reaches the new entry. The nulls must be erased before the scope closes, or its destructor
  // would find removed_ non-empty and call this again.
  const HookScope hooks(*this);
  for (std::size_t i = 0; i < removed_.size(); ++i)
    if (removed_[i]) free_tree(*removed_[i]);
  std::erase(removed_, nullptr);
}

// --- update lists ---

void World::queue_start(Component& c) { start_queue_.push_back(&c); }

void World::add_updatable(Component& c) {
  // An index of -1 means "not listed", which makes a second add harmless.
  if (!c.update_unused_ && c.update_index_ == static_cast<std::size_t>(-1)) {
    c.update_index_ = updatables_.items.size();
    updatables_.items.push_back(&c);
  }
  if (!c.fixed_update_unused_ && c.fixed_index_ == static_cast<std::size_t>(-1)) {
    c.fixed_index_ = fixed_updatables_.items.size();
    fixed_updatables_.items.push_back(&c);
  }
}

void World::remove_updatable(Component& c) {
  if (c.update_index_ != static_cast<std::size_t>(-1)) {
    // Nulled, not erased: a running update loop keeps its place and the indices stored in other
    // components stay right. run_updates compacts later.
    updatables_.items[c.update_index_] = nullptr;
    c.update_index_ = static_cast<std::size_t>(-1);
    updatables_.dirty = true;
  }
  if (c.fixed_index_ != static_cast<std::size_t>(-1)) {
    fixed_updatables_.items[c.fixed_index_] = nullptr;
    c.fixed_index_ = static_cast<std::size_t>(-1);
    fixed_updatables_.dirty = true;
  }
}

void World::add_timer_host(Component& c) { timer_hosts_.push_back(&c); }

void World::remove_timer_host(Component& c) {
  if (!c.timer_registered_) return;
  c.timer_registered_ = false;
  std::replace(timer_hosts_.begin(), timer_hosts_.end(), &c, static_cast<Component*>(nullptr));
  timer_hosts_dirty_ = true;
}

void World::forget(Component& c) {
  remove_updatable(c);
  remove_timer_host(c);
  if (c.start_queued_) {
    c.start_queued_ = false;
    // Can be erased outright, because run_starts works on its own copy and never walks this queue
    // while hooks run.
    std::erase(start_queue_, &c);
  }
}

void World::run_starts() {
  if (start_queue_.empty()) return;
  // Components enabled during this phase start on the next frame. The lists keep their room
  // from frame to frame (a nested step, from a test, uses lists of its own).
  std::vector<Ref<Component>> refs;
  refs.swap(starting_);
  refs.assign(start_queue_.begin(), start_queue_.end());
  start_queue_.clear();
  for (auto& ref : refs)
    if (Component* c = ref.get()) c->drive_start();
  refs.clear();
  starting_.swap(refs);
}

void World::run_updates(bool fixed) {
  UpdateList& list = fixed ? fixed_updatables_ : updatables_;
  // The count is taken once, so a component added during this pass waits for the next one.
  const std::size_t count = list.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = list.items[i];
    if (!c) continue;
    if (fixed) c->fixed_update();
    else c->update();
    // Destruction is deferred while the frame runs, so `c` is still there to ask.
    if (list.items[i] == c && (fixed ? c->fixed_update_unused_ : c->update_unused_)) {
      list.items[i] = nullptr;
      (fixed ? c->fixed_index_ : c->update_index_) = static_cast<std::size_t>(-1);
      list.dirty = true;
    }
  }
  // After compaction the indices are renumbered: [A, null, B] becomes [A, B] and B moves from 2 to
  // 1. With the old index, removing B would touch the wrong slot.
  if (list.dirty) {
    std::erase(list.items, nullptr);
    for (std::size_t i = 0; i < list.items.size(); ++i)
      (fixed ? list.items[i]->fixed_index_ : list.items[i]->update_index_) = i;
    list.dirty = false;
  }
}

void World::run_timers() {
  // The size is read on each turn, so a host added by a routine or invoke is still served this
  // frame.
  for (std::size_t i = 0; i < timer_hosts_.size(); ++i) {
    Component* c = timer_hosts_[i];
    if (!c) continue;
    if (!c->routines_.empty()) c->resume_routines(clock_);
    // The slot is read again after each call, because a routine may have removed its own host.
    if (timer_hosts_[i] && !c->invokes_.empty()) c->run_invokes(time_, frame_);
    if (timer_hosts_[i] && c->routines_.empty() && c->invokes_.empty()) {
      c->timer_registered_ = false;
      timer_hosts_[i] = nullptr;
      timer_hosts_dirty_ = true;
    }
  }
  if (timer_hosts_dirty_) {
    std::erase(timer_hosts_, nullptr);
    timer_hosts_dirty_ = false;
  }
  // Posted main-thread callbacks (outside services); those posted now wait for a later frame.
  if (!posted_.empty()) {
    std::vector<Posted> due;
    // Later callbacks stay in front and due ones move out before running, both in posted order. On
    // frame 5, entries for frames 5, 7 and 4 leave 7 waiting and run 5, then 4. A callback that
    // posts again adds to posted_, not to the batch being run.
    auto split =
        std::stable_partition(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.frame > frame_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(posted_.end()));
    posted_.erase(split, posted_.end());
    for (auto& p : due) p.fn();
  }
}

int World::add_system(Phase phase, SystemFn fn) {
  systems_.push_back(System{next_system_id_, phase, std::move(fn)});
  return next_system_id_++;
}

void World::remove_system(int id) {
  for (auto& s : systems_)
    if (s.id == id) s.removed = systems_removed_ = true;
  drop_removed_systems();
}

void World::drop_removed_systems() {
  if (running_phases_ > 0 || !systems_removed_) return;
  std::erase_if(systems_, [](const System& s) { return s.removed; });
  systems_removed_ = false;
}

void World::post(std::function<void()> fn, std::int64_t frames) {
  // Anything below 1 counts as 1: posted on frame 10 with 0, the callback runs on frame 11.
  posted_.push_back(Posted{frame_ + std::max<std::int64_t>(1, frames), std::move(fn)});
}

void World::run_phase(Phase phase) {
  // Systems added during a phase run from the next frame on.
  // Removals during the phase only mark their system, so the indices stay put.
  const std::size_t count = systems_.size();
  // A count, not a flag, because a system may call step() and nest phases; only the outermost exit
  // drops marked systems.
  ++running_phases_;
  for (std::size_t i = 0; i < count; ++i)
    if (systems_[i].phase == phase && !systems_[i].removed) {
      SystemFn fn = systems_[i].fn;  // one added meanwhile may move the list under the running one
      fn(*this);
    }
  --running_phases_;
  drop_removed_systems();
}

void World::broadcast(const std::function<void(Component&)>& fn) {
  const HookScope hooks(*this);
  // Targets are gathered before any call, since a hook may change the tree. Each is tested again
  // when its turn comes, as an earlier hook may have disabled it.
  std::vector<Ref<Component>> targets;
  auto walk = [&](Node& n, auto& self) -> void {
    if (!n.active_in_hierarchy_) return;
    for (const auto& c : n.components_)
      if (c->enable_called_ && !c->destroy_pending_) targets.emplace_back(c.get());
    for (const auto& child : n.children_) self(*child, self);
  };
  for (const auto& r : roots_) walk(*r, walk);
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->is_active_and_enabled()) fn(*c);
}

void World::set_application_paused(bool paused) {
  // Set before the broadcast, so hooks that ask application_paused() get the new state.
  app_paused_ = paused;
  broadcast([paused](Component& c) { c.on_application_pause(paused); });
}

void World::set_application_focused(bool focused) {
  app_focused_ = focused;
  broadcast([focused](Component& c) { c.on_application_focus(focused); });
}

void World::step(double real_delta) {
  const HookScope hooks(*this);
  ++frame_;
  const double previous = time_;
  if (options_.headless || real_delta < 0) {
    // Exact: time is the frame count over the frame rate, never a running sum.
    const double fps = std::round(1.0 / options_.frame_seconds);
    time_ = static_cast<double>(frame_) / fps;
    delta_ = options_.frame_seconds;
    real_time_ = time_;
  } else {
    delta_ = real_delta;
    // The first frame stays at game time 0 even though delta_ and real_time_ already take in
    // real_delta.
    time_ = frame_ == 0 ? 0.0 : previous + real_delta;
    real_time_ += real_delta;
  }
  clock_ = {time_, real_time_, frame_};

  if (!first_frame_done_) {
    // The application reports once, right after start, that it is running (not paused).
    first_frame_done_ = true;
    broadcast([](Component& c) { c.on_application_pause(false); });
  }
  run_phase(Phase::BeforeUpdate);
  // Counts the steps due since the start, including one at time 0. With 0.02 s steps and 60 frames
  // a second, frame 0 runs one, frame 1 (0.0167 s) none and frame 2 (0.0333 s) one. The small
  // addend keeps a quotient just under a whole number from losing its step.
  const auto fixed_due = static_cast<std::int64_t>(std::floor(time_ / options_.fixed_seconds + 1e-9)) + 1;
  while (fixed_steps_ < fixed_due) {
    ++fixed_steps_;
    run_updates(true);
  }
  run_starts();
  run_updates(false);
  run_timers();
  run_phase(Phase::AfterRoutines);
  run_phase(Phase::Systems);
  // Comes before Render so that nothing destroyed this frame is drawn; what a Render system passes
  // to destroy() waits for the next frame's flush.
  flush_destroyed();
  run_phase(Phase::Render);
}

// On a new World at 60 frames a second, run_until(1.0) takes 61 steps, frames 0 to 60. The
// tolerance prevents an extra frame when time lands a hair short.
void World::run_until(double seconds) {
  while (!stop_requested_ && time_ + 1e-9 < seconds) step();
}

void World::report_error(std::string_view where, std::string_view message) {
  ++error_count_;
  trace("error", Value::object({{"where", Value(where)}, {"message", Value(message)}}));
  if (error_listener_) error_listener_(where, message);
}

void World::report_failure(std::string_view where, std::string_view message) {
  // Set first, so an error listener that asks failed() already gets true.
  failed_ = true;
  report_error(where, message);
}

void World::log(std::string_view level, std::string_view text) {
  if (!log_enabled_) return;
  // A string_view need not end in a null character, so the lengths are passed along with the
  // pointers.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(), static_cast<int>(text.size()),
               text.data());
}

}  // namespace eng
