// Group alpha and input switches for a UI subtree; alphas multiply down the tree.
#pragma once
#include "platform/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
 public:
  [[nodiscard]] float alpha() const { return alpha_; }
  void set_alpha(float alpha) { alpha_ = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }

  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
};

}  // namespace eng
