// Pointer notifications a component receives by implementing these interfaces. The pointer goes
// to the nearest node, from the one hit upwards, that has an active component implementing the
// notification; every such component on that node gets it, in component order.
#pragma once
#include "platform/core/Math.h"

namespace eng {

class Node;

struct PointerEvent {
  Vec2 position;            // screen pixels, y up
  Vec2 press_position;      // where the press began
  Vec2 delta;               // movement since the last notification (drags)
  Node* hit = nullptr;      // the node under the pointer (nullptr: none)
  Node* pressed = nullptr;  // the node the press went to, if any
  double press_time = 0;    // game seconds at which the press began
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(const PointerEvent& event) = 0;
};

// Sent to the node that took the press, wherever the pointer is released.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(const PointerEvent& event) = 0;
};

// Sent when the pointer is released on the same node that took the press.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(const PointerEvent& event) = 0;
};

// Drags: once the pointer has moved past the drag threshold. A drag taken by another node than the
// pressed one cancels the press (it gets its up, and no click follows).
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_begin_drag(const PointerEvent& /*event*/) {}
  virtual void on_drag(const PointerEvent& event) = 0;
  virtual void on_end_drag(const PointerEvent& /*event*/) {}
};

}  // namespace eng
