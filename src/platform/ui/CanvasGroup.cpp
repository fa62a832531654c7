/*
 * Folds the enabled groups from a node up towards the root into one state: alphas multiply, and a
 * single false switch holds for the whole result.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Node.h"

namespace eng {

GroupState group_state(const Node& node) {
  GroupState state;
  for (const Node* n = &node; n; n = n->parent()) {
    bool stop = false;
    for (const auto& c : n->components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled() || g->is_destroy_pending()) continue;
      state.alpha *= g->alpha_;
      state.interactable = state.interactable && g->interactable_;
      state.blocks_raycasts = state.blocks_raycasts && g->blocks_raycasts_;
      // The flag ends the climb only after this node's remaining components are read.
      stop = stop || g->ignore_parent_groups_;
    }
    if (stop) break;
  }
  return state;
}

float CanvasGroup::effective_alpha() const { return group_state(node()).alpha; }

}  // namespace eng
