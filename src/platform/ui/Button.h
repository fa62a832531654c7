// A clickable UI element: invokes its authored onClick list, then code listeners, on a click while
// interactable (and not made non-interactable by a group above).
#pragma once
#include "platform/core/Component.h"
#include "platform/data/CallbackList.h"
#include "platform/ui/PointerHandlers.h"

namespace eng {

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  [[nodiscard]] bool interactable() const { return interactable_; }
  void set_interactable(bool interactable) { interactable_ = interactable; }
  // Interactable, active and enabled, and no group above switches interaction off.
  [[nodiscard]] bool is_interactable() const;
  // True between a press and its release (a pressed look for drawing).
  [[nodiscard]] bool is_pressed() const { return pressed_; }
  // Clicks the button as a pointer would (nothing when it is not interactable).
  void click();

  void on_pointer_down(const PointerEvent& event) override;
  void on_pointer_up(const PointerEvent& event) override;
  void on_pointer_click(const PointerEvent& event) override;

  bool interactable_ = true;
  CallbackList on_click_;

 protected:
  void on_disable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace eng
