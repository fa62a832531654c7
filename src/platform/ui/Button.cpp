/*
 * Checks the button's own switch, its enabled state and the groups above it at each press and
 * click, so a refused press shows no pressed look and a refused click calls nothing.
 */
#include "platform/ui/Button.h"

#include "platform/core/Node.h"
#include "platform/ui/CanvasGroup.h"

namespace eng {

bool Button::is_interactable() const {
  return interactable_ && is_active_and_enabled() && group_state(node()).interactable;
}

void Button::click() {
  if (!is_interactable()) return;
  on_click_.invoke();
}

void Button::on_pointer_down(const PointerEvent&) { pressed_ = is_interactable(); }
void Button::on_pointer_up(const PointerEvent&) { pressed_ = false; }
void Button::on_pointer_click(const PointerEvent&) { click(); }

}  // namespace eng
