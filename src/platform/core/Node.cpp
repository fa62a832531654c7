/*
 * Keeps the scene tree and the active state of its nodes in step. A change of the own flag or of
 * the parent ends in refresh_active_in_hierarchy, which compares the effective state with the
 * stored one and walks the subtree only when they differ. The walks run component hooks that may
 * alter the very lists being walked, so they use indexes and recheck state as they go. Nodes are
 * owned by their parent's child list, or by the World's root list when they have no parent.
 */
#include "platform/core/Node.h"

#include <algorithm>

#include "platform/core/World.h"

namespace eng {

Node::Node(World& world, std::string name) : world_(world), name_(std::move(name)) {}

// The explicit order matters: members are destroyed in reverse order of declaration, which would
// take the components before the children.
Node::~Node() {
  // Children first, then components; the World has already run their destroy hooks.
  children_.clear();
  components_.clear();
}

void Node::set_as_last_sibling() {
  auto& siblings = parent_ ? parent_->children_ : world_.roots_;
  const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& n) { return n.get() == this; });
  // Rotating by one keeps the order of the others: moving A in A, B, C gives B, C, A.
  if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

std::size_t Node::sibling_index() const {
  if (!parent_) {
    for (std::size_t i = 0; i < world_.roots_.size(); ++i)
      if (world_.roots_[i].get() == this) return i;
    return 0;
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

void Node::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_active_in_hierarchy();
}

void Node::activate_tree() {
  if (removed_) return;  // out of the scene, waiting to be freed
  // Set before any hook runs, so that a hook which deactivates the node clears it and the loops
  // below stop.
  active_in_hierarchy_ = true;
  const Ref<Node> self(this);
  for (std::size_t i = 0; i < components_.size() && active_in_hierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->destroy_pending_) continue;
    if (!c->awoken_) c->drive_awake();
    if (!self || !active_in_hierarchy_) return;
    // The enable_called_ test prevents a second enable without a disable between.
    if (c->enabled_ && !c->enable_called_) c->drive_enable();
  }
  // A hook below may reorder, add or move children: after a change the scan starts over, and the
  // children already active are passed over, so each is visited once.
  for (std::size_t i = 0; i < children_.size() && active_in_hierarchy_;) {
    Node* child = children_[i].get();
    if (!child->active_self_ || child->active_in_hierarchy_) {
      ++i;
      continue;
    }
    child->activate_tree();
    if (!self) return;
    // If B in A, B, C moves itself last, slot 1 now holds C, so the scan restarts: A is passed
    // over, C is activated, B is passed over.
    i = i < children_.size() && children_[i].get() == child ? i + 1 : 0;
  }
}

void Node::deactivate_tree() {
  active_in_hierarchy_ = false;
  const Ref<Node> self(this);
  for (std::size_t i = 0; i < components_.size() && !active_in_hierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->enable_called_) c->drive_disable();
    if (!self) return;
    // Dropped even for a component that was already disabled, since disabling alone leaves its
    // routines and invokes running.
    c->drop_timers();
  }
  for (std::size_t i = 0; i < children_.size() && !active_in_hierarchy_;) {
    Node* child = children_[i].get();
    if (!child->active_in_hierarchy_) {
      ++i;
      continue;
    }
    child->deactivate_tree();
    if (!self) return;
    i = i < children_.size() && children_[i].get() == child ? i + 1 : 0;
  }
}

void Node::refresh_active_in_hierarchy() {
  const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
  // A root counts as having an active parent.
  const bool now = parent_active && active_self_ && !removed_;
  if (now == active_in_hierarchy_) return;
  const World::HookScope hooks(world_);
  if (now) activate_tree();
  else deactivate_tree();
}

// Hands ownership to the caller and runs no hooks; the stored active state stays as it was until
// the caller refreshes it. Null means the node was not in its list, and nothing has changed.
std::unique_ptr<Node> Node::detach_child(Node* child) {
  auto& list = child->parent_ ? child->parent_->children_ : world_.roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == child; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  list.erase(it);
  child->parent_ = nullptr;
  return owned;
}

void Node::set_parent(Node* parent, bool keep_world_position) {
  if (parent == parent_) return;
  // A cycle would make the walks up the parents, such as path(), run forever.
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) {
      world_.report_error(path(), "set_parent: a node cannot become a child of itself or of its descendants");
      return;
    }
  // Read while the old parent is still in place, then written back under the new one.
  const Vec3 world_pos = transform_.position();
  const Vec3 world_rot = transform_.rotation();
  std::unique_ptr<Node> owned = detach_child(this);
  if (!owned) return;
  parent_ = parent;
  if (parent) parent->children_.push_back(std::move(owned));
  else world_.roots_.push_back(std::move(owned));
  if (keep_world_position) {
    transform_.set_position(world_pos);
    transform_.set_rotation(world_rot);
  }
  // Comes last because it may run hooks, which must find the node already in its new place.
  refresh_active_in_hierarchy();
}

Node& Node::create_child(std::string name) { return world_.create_node(std::move(name), this); }

Node* Node::find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "/A//B/" finds the same node as "A/B".
    if (head.empty()) continue;
    const Node* next = nullptr;
    // The first child of that name is taken without backtracking: a later namesake is not searched
    // even if the rest of the path exists only there.
    for (const auto& child : current->children_)
      if (child->name_ == head) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Node*>(current);
}

std::string Node::path() const {
  std::string result = name_;
  for (const Node* n = parent_; n; n = n->parent_) result = n->name_ + "/" + result;
  return result;
}

Component& Node::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.node_ = this;
  components_.push_back(std::move(component));
  // On an inactive node the component is only stored; activate_tree awakes it later.
  if (active_in_hierarchy_) {
    const World::HookScope hooks(world_);
    c.drive_awake();
    // Everything is tested after awake because that hook may have deactivated the node, or
    // disabled, enabled or destroyed the component.
    if (active_in_hierarchy_ && c.enabled_ && !c.enable_called_ && !c.destroy_pending_) c.drive_enable();
  }
  return c;
}

}  // namespace eng
