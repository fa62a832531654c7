// The rectangle of a UI node inside its parent's rectangle: anchors, pivot, anchored position and
// size delta, all in canvas reference pixels (x right, y up).
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

// The authored layout of one rectangle, as plain data.
struct RectAnchoring {
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 anchored_position{};
  Vec2 size_delta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

// Where a rectangle sits in its parent's local space (origin at the parent's pivot).
struct RectPlacement {
  Vec2 pivot_position;  // the node's origin, in the parent's local space
  Vec2 size;
};

// The point the anchored position is measured from: the anchors' box, interpolated at the pivot.
[[nodiscard]] Vec2 anchor_reference(const Rect& parent_local, const RectAnchoring& anchoring);
// Places a rectangle inside a parent whose local rectangle is `parent_local`.
[[nodiscard]] RectPlacement place_rect(const Rect& parent_local, const RectAnchoring& anchoring);
// A rectangle of `size` around a pivot (0..1 of the size): the node's own local rectangle.
[[nodiscard]] constexpr Rect local_rect(Vec2 size, Vec2 pivot) {
  return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

class RectTransform : public Component {
 public:
  // The anchored position; a move of the node's transform (a tween, set_local_position) counts as
  // a move of the anchored position, so both always agree.
  [[nodiscard]] Vec2 anchored_position() const;
  void set_anchored_position(Vec2 position);
  [[nodiscard]] Vec2 size_delta() const { return size_delta_; }
  void set_size_delta(Vec2 size) { size_delta_ = size; }
  [[nodiscard]] Vec2 pivot() const { return pivot_; }
  void set_pivot(Vec2 pivot) { pivot_ = pivot; }
  [[nodiscard]] Vec2 anchor_min() const { return anchor_min_; }
  [[nodiscard]] Vec2 anchor_max() const { return anchor_max_; }
  void set_anchors(Vec2 min, Vec2 max) { anchor_min_ = min, anchor_max_ = max; }
  [[nodiscard]] RectAnchoring anchoring() const {
    return {anchor_min_, anchor_max_, anchored_position(), size_delta_, pivot_};
  }

  // The size the rectangle has in its parent now (anchors' span plus size delta).
  [[nodiscard]] Vec2 size() const;
  // Changes the size delta so that the rectangle gets this size, whatever its anchors.
  void set_size(Vec2 size);
  // The node's own rectangle in its local space: {-w * pivot.x, -h * pivot.y, w, h}.
  [[nodiscard]] Rect rect() const;
  // Bounds of the rectangle in its canvas, in reference pixels from the canvas's bottom-left corner.
  [[nodiscard]] Rect canvas_rect() const;

  // Brings the anchored position and the node's local position into agreement, `anchor_ref` being
  // the current anchor reference point. Called by the layout pass.
  void sync_transform(Vec2 anchor_ref);

  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 anchored_position_{};
  Vec2 size_delta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};

 private:
  bool bound_ = false;    // synced at least once
  Vec2 last_anchored_{};  // anchored position at the last sync
  Vec2 last_local_{};     // local position written at the last sync
  Vec2 last_ref_{};       // anchor reference at the last sync
};

}  // namespace eng
