// Small helpers shared by the screens and popups: the popups' standard entrance and exit and
// group alphas that may be missing.
#pragma once
#include "platform/core/Math.h"
#include "platform/tween/Tweens.h"

namespace eng {
class CanvasGroup;
class Component;
class Node;
}  // namespace eng

namespace Quorvel::Dravik::detail {

// The group alpha on `node`, or nullptr.
[[nodiscard]] eng::CanvasGroup* GroupOf(const eng::Node& node);
// Sets the group alpha on `node` when it has one.
void SetGroupAlpha(const eng::Node& node, float alpha);
// Fades the group alpha on `node`. A node without one still gets a tween of that length (bound to
// `host`), so a completion callback is never lost.
eng::Tween FadeGroup(const eng::Node& node, float endAlpha, float seconds, eng::Component& host);
// Sets the sorting order of the canvas on `node` when it has one.
void SetCanvasOrder(const eng::Node& node, int order);
// Puts a UI node's anchored position (its local position without a rectangle).
void SetAnchoredPosition(eng::Node& node, eng::Vec2 position);

[[nodiscard]] constexpr eng::Vec3 Uniform(float s) { return {s, s, s}; }

// Entrance of panel P inside `popup`: P from scale 0 and alpha 0 to full, the popup's own group
// alpha to 1, and the popup's canvas to sorting order 6. Returns P's alpha fade.
eng::Tween StandardEntrance(eng::Component& popup, eng::Node& panel);
// Exit of panel P: P shrinks to 0.8 and the popup's own group alpha goes to 0. Returns that fade:
// what follows the exit hangs on its completion.
eng::Tween StandardExit(eng::Component& popup, eng::Node& panel);

}  // namespace Quorvel::Dravik::detail
