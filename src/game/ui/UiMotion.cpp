/*
 * Gives popups and screens their shared motion, built on tweens and on components that a node may
 * lack. The setters skip a missing group or canvas, whereas FadeGroup() returns a tween in either
 * case, which lets callers chain a completion without checking.
 */
#include "game/ui/UiMotion.h"

#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Quorvel::Dravik::detail {

eng::CanvasGroup* GroupOf(const eng::Node& node) { return node.get_component<eng::CanvasGroup>(); }

void SetGroupAlpha(const eng::Node& node, float alpha) {
  if (auto* group = GroupOf(node)) group->set_alpha(alpha);
}

eng::Tween FadeGroup(const eng::Node& node, float endAlpha, float seconds, eng::Component& host) {
  eng::Tweens& t = eng::tweens(host.world());
  if (auto* group = GroupOf(node)) return t.fade(*group, endAlpha, seconds);
  // Runs a dummy value from 0 to 1 through an empty setter; only its duration and completion
  // matter.
  return t
      .from_to(
          0, 1, [](float) {}, seconds)
      .bind(host);
}

void SetCanvasOrder(const eng::Node& node, int order) {
  if (auto* canvas = node.get_component<eng::Canvas>()) canvas->set_sorting_order(order);
}

void SetAnchoredPosition(eng::Node& node, eng::Vec2 position) {
  if (auto* rect = node.get_component<eng::RectTransform>()) {
    rect->set_anchored_position(position);
  } else {
    // The depth is kept, as the caller gives only x and y.
    const eng::Vec3 p = node.transform().local_position();
    node.transform().set_local_position({position.x, position.y, p.z});
  }
}

eng::Tween StandardEntrance(eng::Component& popup, eng::Node& panel) {
  eng::Tweens& t = eng::tweens(popup.world());
  panel.transform().set_local_scale(Uniform(0));
  SetGroupAlpha(panel, 0);
  t.local_scale(panel, Uniform(1), 0.75f).ease(eng::Ease::OutExpo);
  FadeGroup(popup.node(), 1, 0.5f, popup);
  // Delayed by 0.25 s, this fade ends at 0.75 s together with the scale, so its completion marks
  // the end of the whole entrance.
  eng::Tween panelFade = FadeGroup(panel, 1, 0.5f, popup).delay(0.25f);
  SetCanvasOrder(popup.node(), 6);
  return panelFade;
}

eng::Tween StandardExit(eng::Component& popup, eng::Node& panel) {
  eng::Tweens& t = eng::tweens(popup.world());
  // Lasts as long as the returned fade, so the shrink is done when that fade completes.
  t.local_scale(panel, Uniform(0.8f), 0.25f).ease(eng::Ease::OutExpo);
  return FadeGroup(popup.node(), 0, 0.25f, popup);
}

}  // namespace Quorvel::Dravik::detail
