// A scene node: name, tag, layer, own active flag, parent, ordered children, transform, components.
//
// Changing the tree while the engine walks it (each rule has a test named after it):
// - Activation awakes and enables a node's components in order, then activates its children, each
//   once. A hook may reorder, add or move children: one moved last is still visited once and its next
//   sibling too; one moved under an inactive node is not activated; one created is awoken when it
//   is attached. A hook that deactivates or destroys the node stops the walk below it.
// - Deactivation is the same walk, disabling and dropping routines and invokes. A hook that
//   activates the node again ends it: the node and what is below it stay active.
// - Update: the components updated in a frame are those that could update when the phase began
//   and can still when their turn comes. One enabled meanwhile starts (and updates) on the next frame.
// - Destruction: `World::destroy` marks a node or component; it stays in the scene, alive and
//   running, until the end of the frame, where it is disabled and destroyed. `destroy_immediate`
//   outside any hook destroys at once; from inside a hook (a frame, an activation, a routine step)
//   the node leaves the scene at once (disabled, not found, not updated or drawn) and is freed when
//   the outermost hook returns (at the latest at the end of the frame), never under running code.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace eng {

class Component;
class World;

class Node {
 public:
  Node(World& world, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  [[nodiscard]] World& world() const { return world_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  [[nodiscard]] bool active_self() const { return active_self_; }
  [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Activating awakes and enables what becomes active below; deactivating disables it and drops its
  // routines and invokes.
  void set_active(bool active);

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  [[nodiscard]] Node* parent() const { return parent_; }
  [[nodiscard]] std::size_t child_count() const { return children_.size(); }
  [[nodiscard]] Node* child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  [[nodiscard]] std::size_t sibling_index() const;
  // Moves this node to the end of its siblings (drawn and listed last); nothing else changes.
  void set_as_last_sibling();
  // Moves this node under `parent` (nullptr: a scene root), last among its children. With
  // `keep_world_position` the world position is kept, otherwise the local values are.
  void set_parent(Node* parent, bool keep_world_position = false);
  // Creates a child node (active, at the end of the children).
  Node& create_child(std::string name);
  // Finds a descendant by a slash-separated path of names ("Stage1/Intro"); "" is this node.
  [[nodiscard]] Node* find(std::string_view path) const;
  // Path of names from the scene root down to this node ("Main/UI/Menu").
  [[nodiscard]] std::string path() const;

  // Components, in the order they were added.
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  // Takes a component built elsewhere (by the registry); awakes and enables it when active.
  Component& attach(std::unique_ptr<Component> component);

  template <class T>
  [[nodiscard]] T* get_component() const;
  template <class T>
  [[nodiscard]] T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  [[nodiscard]] T* get_component_in_parent() const;

  [[nodiscard]] bool is_destroy_pending() const { return destroy_pending_; }
  [[nodiscard]] const LifeToken& life_token() const { return life_; }
  [[nodiscard]] Ref<Node> ref() { return Ref<Node>(this); }

 private:
  friend class World;
  void refresh_active_in_hierarchy();
  void activate_tree();    // awake + enable below, pre-order
  void deactivate_tree();  // disable below, pre-order
  std::unique_ptr<Node> detach_child(Node* child);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroy_pending_ = false;
  bool removed_ = false;  // taken out of the scene by destroy_immediate, freed at the end of the frame
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
  LifeToken life_ = std::make_shared<LifeMarker>();
};

}  // namespace eng

#include "platform/core/Component.h"

namespace eng {

template <class T>
T* Node::get_component() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->is_destroy_pending()) return t;
  return nullptr;
}

template <class T>
T* Node::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (auto* t = get_component<T>()) return t;
  for (const auto& child : children_)
    if (auto* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Node::get_components_in_children(bool include_inactive) const {
  std::vector<T*> found;
  auto walk = [&](const Node& n, auto& self) -> void {
    if (!include_inactive && !n.active_in_hierarchy_) return;
    for (const auto& c : n.components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->is_destroy_pending()) found.push_back(t);
    for (const auto& child : n.children_) self(*child, self);
  };
  walk(*this, walk);
  return found;
}

template <class T>
T* Node::get_component_in_parent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (auto* t = n->get_component<T>()) return t;
  return nullptr;
}

}  // namespace eng
