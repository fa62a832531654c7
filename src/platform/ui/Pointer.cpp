/*
 * Turns press, move and release steps into calls on the handler components of nodes. begin_press
 * records the node hit and the node that takes the press, move_to may turn the press into a drag,
 * and end_press delivers up, click and end of drag in that order before it clears the state. Nodes
 * are kept as Ref between steps, because handlers may destroy them. The free functions at the end
 * resolve paths or reference points and drive the same PointerSystem.
 */
#include "platform/ui/Pointer.h"

#include <cmath>
#include <vector>

#include "platform/core/InputCover.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiTree.h"

namespace eng {
namespace {

// Disabled components and those about to be destroyed do not count, so find_handler goes on to the
// parent when a node has no others.
template <class I>
bool has_handler(const Node& node) {
  for (const auto& c : node.components())
    if (dynamic_cast<I*>(c.get()) && !c->is_destroy_pending() && c->is_active_and_enabled()) return true;
  return false;
}

// The nearest node, from `start` up, with an active handler of I.
template <class I>
Node* find_handler(Node* start) {
  for (Node* n = start; n; n = n->parent())
    if (has_handler<I>(*n)) return n;
  return nullptr;
}

// Calls every active handler of I on the node. Handlers may deactivate or destroy things: the targets
// are taken first and each is checked again right before its call.
template <class I, class Fn>
void deliver(Node* node, Fn&& fn) {
  // Callers pass the content of a Ref directly, which is null when the node is gone or was never
  // set.
  if (!node) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : node->components())
    if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  for (const auto& r : targets) {
    Component* c = r.get();
    if (!c || c->is_destroy_pending() || !c->is_active_and_enabled()) continue;
    fn(*dynamic_cast<I*>(c));
  }
}

std::string missing_text(std::string_view path) { return "no node at path '" + std::string(path) + "'"; }
std::string inactive_text(const Node& node) { return "node '" + node.path() + "' is not active"; }

}  // namespace

PointerSystem& pointer(World& world) { return world.service<PointerSystem>(); }

Vec2 reference_to_screen(World& world, Vec2 ref_px) {
  const Screen& s = world.service<Screen>();
  const Vec2 ref = pointer(world).reference_resolution;
  // Without a positive reference size there is nothing to divide by, so the point passes through
  // unscaled. Otherwise each axis scales on its own: with a 1080x2280 reference on a 540x1140
  // screen, (1080, 1140) becomes (540, 570).
  if (ref.x <= 0 || ref.y <= 0) return ref_px;
  return {ref_px.x * static_cast<float>(s.width) / ref.x, ref_px.y * static_cast<float>(s.height) / ref.y};
}

Vec2 node_screen_center(Node& node) {
  const UiFrame f = resolve_frame(node);
  const Rect r = f.local_rect();
  // The centre is taken in the node's own space and then mapped. A local rect (0, 0, 100, 40) has
  // its centre at (50, 20); a to_canvas that shifts by (200, 300) gives (250, 320), and a scale
  // factor of 2 gives (500, 640) on the screen.
  const Vec2 c = f.to_canvas.apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  return c * f.scale_factor;
}

void PointerSystem::begin_press(World& world, Node* hit, Vec2 screen_px) {
  if (pressed_) cancel(world);  // a new press ends the last one, without a click
  pressed_ = true;
  dragging_ = false;
  eligible_for_click_ = true;
  raw_press_ = hit;
  drag_handler_.reset();
  press_position_ = last_position_ = screen_px;
  press_time_ = world.time();
  PointerEvent ev{screen_px, screen_px, {}, hit, nullptr, press_time_};
  if (Node* down = find_handler<PointerDownHandler>(hit)) {
    // Set before the delivery, so a handler that asks for press_target() or cancels the press
    // already finds this node.
    press_handler_ = down;
    ev.pressed = down;
    deliver<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.on_pointer_down(ev); });
  } else {
    // Nobody takes the down, but the nearest click handler is remembered so that end_press can
    // compare it with the one under the release.
    press_handler_ = find_handler<PointerClickHandler>(hit);
  }
}

PointerOutcome PointerSystem::end_press(World&, Node* hit, Vec2 screen_px) {
  PointerOutcome out;
  out.target = hit;
  if (!pressed_) return out;
  Node* pressed = press_handler_.get();
  PointerEvent ev{screen_px, press_position_, screen_px - last_position_, hit, pressed, press_time_};
  deliver<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.on_pointer_up(ev); });
  // The click handler is looked up after the up, which may have switched things off.
  if (pressed && eligible_for_click_ && find_handler<PointerClickHandler>(hit) == pressed) {
    // Both ends are compared by handler, not by the node hit: a press on a button's label and a
    // release on its icon both lead up to the button, and so count as a click.
    out.clicked = true;
    deliver<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.on_pointer_click(ev); });
  }
  if (dragging_) deliver<DragHandler>(drag_handler_.get(), [&](DragHandler& h) { h.on_end_drag(ev); });
  // Cleared after the deliveries, so pressed() is still true inside the up, click and end-drag
  // handlers.
  pressed_ = dragging_ = eligible_for_click_ = false;
  raw_press_.reset();
  press_handler_.reset();
  drag_handler_.reset();
  return out;
}

// With a null hit no click handler is found, so the click test fails; up and end of drag are still
// delivered, at the last known position.
void PointerSystem::cancel(World& world) { end_press(world, nullptr, last_position_); }

std::optional<PointerOutcome> PointerSystem::covered(World& world) {
  const InputCover& cover = world.service<InputCover>();
  if (!cover.covered()) return std::nullopt;
  // What the finger was holding loses it without a click, as when a full-screen view comes up.
  if (pressed_) cancel(world);
  return PointerOutcome{"a full-screen " + cover.by + " covers the game: the input does not reach it", nullptr, false};
}

PointerOutcome PointerSystem::press_at(World& world, Vec2 screen_px) {
  if (auto refused = covered(world)) return *refused;
  Node* hit = hit_test(world, screen_px);
  begin_press(world, hit, screen_px);
  PointerOutcome out;
  out.target = hit;
  return out;
}

PointerOutcome PointerSystem::move_to(World& world, Vec2 screen_px) {
  PointerOutcome out;
  if (!pressed_) return out;
  if (auto refused = covered(world)) return *refused;
  // Measured from the press and not from the last step, so many small moves add up. A travel of
  // (6, 8) is exactly 10 and meets the default threshold.
  const Vec2 from_press = screen_px - press_position_;
  if (!dragging_ && std::hypot(from_press.x, from_press.y) >= drag_threshold) {
    // Searches from the node hit, not from the one that took the press. Without a drag handler the
    // press stays as it was and can still click.
    if (Node* handler = find_handler<DragHandler>(raw_press_.get())) {
      dragging_ = true;
      drag_handler_ = handler;
      // When one node handles both, it keeps its press, and a click may still follow the drag on
      // release.
      if (press_handler_.get() != handler) {
        // The drag takes the pointer over: the pressed node hears its up now and gets no click.
        PointerEvent up{screen_px, press_position_, {}, nullptr, press_handler_.get(), press_time_};
        deliver<PointerUpHandler>(press_handler_.get(), [&](PointerUpHandler& h) { h.on_pointer_up(up); });
        press_handler_.reset();
        eligible_for_click_ = false;
      }
      // The drag begins at the press position with no delta. For a press at x = 100 and moves to
      // 104 and 112, begin reports 100 and the first on_drag reports 112 with a delta of 8; the
      // earlier 4 show only against press_position.
      PointerEvent begin{press_position_, press_position_, {}, raw_press_.get(), nullptr, press_time_};
      deliver<DragHandler>(handler, [&](DragHandler& h) { h.on_begin_drag(begin); });
    }
  }
  if (dragging_) {
    PointerEvent ev{screen_px, press_position_, screen_px - last_position_, nullptr, nullptr, press_time_};
    deliver<DragHandler>(drag_handler_.get(), [&](DragHandler& h) { h.on_drag(ev); });
    out.target = drag_handler_.get();
  }
  // Updated after on_drag, whose delta needs the previous position.
  last_position_ = screen_px;
  return out;
}

PointerOutcome PointerSystem::release_at(World& world, Vec2 screen_px) {
  if (auto refused = covered(world)) return *refused;
  if (!pressed_) return {"release without a press", nullptr, false};
  // Plays the last stretch as a move, so it can still start or advance a drag. The hit test comes
  // afterwards, since drag handlers may have moved nodes.
  if (screen_px != last_position_) move_to(world, screen_px);
  return end_press(world, hit_test(world, screen_px), screen_px);
}

PointerOutcome PointerSystem::press_node(World& world, Node& node) {
  if (auto refused = covered(world)) return *refused;
  if (!node.active_in_hierarchy()) return {inactive_text(node), &node, false};
  begin_press(world, &node, node_screen_center(node));
  return {{}, &node, false};
}

PointerOutcome PointerSystem::release_node(World& world, Node& node) {
  if (auto refused = covered(world)) return *refused;
  if (!pressed_) return {"release without a press", &node, false};
  if (!node.active_in_hierarchy()) {
    // The finger still lifts: the press ends without a click.
    end_press(world, nullptr, last_position_);
    return {inactive_text(node), &node, false};
  }
  return end_press(world, &node, node_screen_center(node));
}

PointerOutcome tap(World& world, Node& node) {
  PointerSystem& p = pointer(world);
  PointerOutcome out = p.press_node(world, node);
  if (!out.ok()) return out;
  if (!node.active_in_hierarchy()) {  // the down switched it off: the press ends, no click
    p.cancel(world);
    return out;
  }
  return p.release_node(world, node);
}

PointerOutcome tap(World& world, std::string_view path) {
  Node* node = world.find(path);
  if (!node) return {missing_text(path), nullptr, false};
  return tap(world, *node);
}

PointerOutcome tap_at(World& world, Vec2 ref_px) {
  PointerSystem& p = pointer(world);
  // Both steps use the same point, so the release adds no move and cannot start a drag.
  const Vec2 s = reference_to_screen(world, ref_px);
  if (PointerOutcome pressed = p.press_at(world, s); !pressed.ok()) return pressed;
  return p.release_at(world, s);
}

PointerOutcome press(World& world, std::string_view path) {
  Node* node = world.find(path);
  if (!node) return {missing_text(path), nullptr, false};
  return pointer(world).press_node(world, *node);
}

PointerOutcome release(World& world, std::string_view path) {
  PointerSystem& p = pointer(world);
  Node* node = world.find(path);
  if (!node) {
    // The press ends even though its node cannot be found; otherwise the pointer would stay down.
    if (p.pressed()) p.cancel(world);
    return {missing_text(path), nullptr, false};
  }
  return p.release_node(world, *node);
}

PointerOutcome press_at(World& world, Vec2 ref_px) {
  return pointer(world).press_at(world, reference_to_screen(world, ref_px));
}
PointerOutcome move_to(World& world, Vec2 ref_px) {
  return pointer(world).move_to(world, reference_to_screen(world, ref_px));
}
PointerOutcome release_at(World& world, Vec2 ref_px) {
  return pointer(world).release_at(world, reference_to_screen(world, ref_px));
}

}  // namespace eng
