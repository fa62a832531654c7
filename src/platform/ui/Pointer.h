// Pointer input of one World: hit testing and delivery of down, up, click and drags, the same for a
// finger on the screen and for scripted taps.
//
// Rules: the pointer goes to the top-most raycast target under it (canvas sorting order, then
// hierarchy order, later siblings on top; inactive nodes, disabled graphics and subtrees whose group
// blocks raycasts are skipped), then up the parents to the nearest handler. Up goes to the node that
// took the down wherever the release happens; click follows only when the release is on that same
// node. A drag taken by another node cancels the press. While something covers the game (InputCover:
// a full-screen ad) every step is refused with an error and a press in progress ends without a click.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"

namespace eng {

class World;

// The outcome of one pointer step.
struct PointerOutcome {
  std::string error;       // empty when the step could be applied
  Node* target = nullptr;  // the node the pointer was over (nullptr: nothing was hit)
  bool clicked = false;    // a click was delivered
  [[nodiscard]] bool ok() const { return error.empty(); }
};

class PointerSystem {
 public:
  // The design space of reference points: the screen stretched to this size (x right, y up).
  Vec2 reference_resolution{1080, 2280};
  // Screen pixels the pointer must travel before a press becomes a drag.
  float drag_threshold = 10;

  [[nodiscard]] bool pressed() const { return pressed_; }
  [[nodiscard]] bool dragging() const { return dragging_; }
  // The node that took the current press (nullptr: none, or it is gone).
  [[nodiscard]] Node* press_target() const { return press_handler_.get(); }

  // Screen-pixel pointer steps.
  PointerOutcome press_at(World& world, Vec2 screen_px);
  PointerOutcome move_to(World& world, Vec2 screen_px);
  PointerOutcome release_at(World& world, Vec2 screen_px);
  // Steps aimed at a node, skipping the hit test (the node counts as hit at its centre).
  PointerOutcome press_node(World& world, Node& node);
  PointerOutcome release_node(World& world, Node& node);
  // Ends a press with nothing under the pointer (up, no click).
  void cancel(World& world);

 private:
  // The refusal when something covers the game's input (InputCover), ending any press; none otherwise.
  std::optional<PointerOutcome> covered(World& world);
  void begin_press(World& world, Node* hit, Vec2 screen_px);
  PointerOutcome end_press(World& world, Node* hit, Vec2 screen_px);

  bool pressed_ = false;
  bool dragging_ = false;
  bool eligible_for_click_ = false;
  Ref<Node> raw_press_;      // the node hit by the press
  Ref<Node> press_handler_;  // the node that took the down (or would take the click)
  Ref<Node> drag_handler_;
  Vec2 press_position_{};
  Vec2 last_position_{};
  double press_time_ = 0;
};

// The pointer of a World (a per-World service).
[[nodiscard]] PointerSystem& pointer(World& world);
// Reference-space point (the 1080x2280 design stretched over the screen) to screen pixels.
[[nodiscard]] Vec2 reference_to_screen(World& world, Vec2 ref_px);
// The node's centre in screen pixels.
[[nodiscard]] Vec2 node_screen_center(Node& node);

// Scripted pointer steps. By node (or path from a scene root): down, up and click on that node,
// an error when it is missing or inactive. By point (reference pixels): hit-tested.
PointerOutcome tap(World& world, Node& node);
PointerOutcome tap(World& world, std::string_view path);
PointerOutcome tap_at(World& world, Vec2 ref_px);
PointerOutcome press(World& world, std::string_view path);
PointerOutcome release(World& world, std::string_view path);
PointerOutcome press_at(World& world, Vec2 ref_px);
PointerOutcome move_to(World& world, Vec2 ref_px);
PointerOutcome release_at(World& world, Vec2 ref_px);

}  // namespace eng
