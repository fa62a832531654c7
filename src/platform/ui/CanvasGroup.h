// Group alpha and input switches for a UI subtree; alphas multiply down the tree.
#pragma once
#include "platform/core/Component.h"

namespace eng {

class Node;

class CanvasGroup : public Component {
 public:
  [[nodiscard]] float alpha() const { return alpha_; }
  void set_alpha(float alpha) { alpha_ = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
  // This group's alpha times the alphas of the groups above it (up to one that ignores its parents).
  [[nodiscard]] float effective_alpha() const;

  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

// What the groups on a node and above it say about it (only enabled groups count).
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};
[[nodiscard]] GroupState group_state(const Node& node);
// The product of the group alphas on `node` and above it.
[[nodiscard]] inline float effective_group_alpha(const Node& node) { return group_state(node).alpha; }

}  // namespace eng
