/*
 * Computes anchored rectangles and keeps a RectTransform's anchored position in step with its
 * node's local position. sync_transform remembers the values it last settled on, and comparing
 * with them shows which side has changed since; when both have, the anchored position wins.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Node.h"
#include "platform/ui/UiTree.h"

namespace eng {
namespace {

Vec2 local_xy(const Node& node) {
  const Vec3 p = node.transform().local_position();
  return {p.x, p.y};
}

}  // namespace

// Interpolates between the two anchors by the pivot: in a parent at x = 0 and 200 wide, anchors
// 0.25 and 0.75 lie at 50 and 150, and a pivot of 0.5 gives 100.
Vec2 anchor_reference(const Rect& parent, const RectAnchoring& anchoring) {
  const Vec2 lo{parent.x + anchoring.anchor_min.x * parent.width, parent.y + anchoring.anchor_min.y * parent.height};
  const Vec2 hi{parent.x + anchoring.anchor_max.x * parent.width, parent.y + anchoring.anchor_max.y * parent.height};
  return {lo.x + (hi.x - lo.x) * anchoring.pivot.x, lo.y + (hi.y - lo.y) * anchoring.pivot.y};
}

RectPlacement place_rect(const Rect& parent, const RectAnchoring& anchoring) {
  // Same parent: the anchors span 100, so a size_delta of -20 gives a width of 80.
  const Vec2 span{(anchoring.anchor_max.x - anchoring.anchor_min.x) * parent.width,
                  (anchoring.anchor_max.y - anchoring.anchor_min.y) * parent.height};
  return {anchor_reference(parent, anchoring) + anchoring.anchored_position, span + anchoring.size_delta};
}

Vec2 RectTransform::anchored_position() const {
  if (bound_ && anchored_position_ == last_anchored_) {
    const Vec2 local = local_xy(node());
    // The transform was moved directly; report where it is now, before the next sync stores it.
    if (local != last_local_) return local - last_ref_;
  }
  return anchored_position_;
}

void RectTransform::set_anchored_position(Vec2 position) {
  anchored_position_ = position;
  // No anchor reference is known before the first sync, which will place the node.
  if (!bound_) return;
  const Vec3 p = node().transform().local_position();
  last_local_ = last_ref_ + position;
  last_anchored_ = position;
  node().transform().set_local_position({last_local_.x, last_local_.y, p.z});
}

void RectTransform::sync_transform(Vec2 anchor_ref) {
  const Vec3 p = node().transform().local_position();
  const Vec2 local{p.x, p.y};
  if (!bound_) {
    // Authored data may place a UI node by its transform alone; keep that placement.
    if (anchored_position_ == Vec2{} && local != Vec2{}) anchored_position_ = local - anchor_ref;
  } else if (anchored_position_ == last_anchored_ && local != last_local_) {
    anchored_position_ = local - last_ref_;  // the transform was moved since the last sync
  }
  bound_ = true;
  const Vec2 want = anchor_ref + anchored_position_;
  if (want != local) node().transform().set_local_position({want.x, want.y, p.z});
  last_anchored_ = anchored_position_;
  last_local_ = want;
  last_ref_ = anchor_ref;
}

Vec2 RectTransform::size() const { return resolve_frame(node()).size; }

void RectTransform::set_size(Vec2 size) {
  const Vec2 now = this->size();
  // Adjusts by the difference, since size_delta excludes the anchor span: from 80 to 120 turns -20
  // into 20.
  size_delta_ = size_delta_ + (size - now);
}

Rect RectTransform::rect() const { return resolve_frame(node()).local_rect(); }

Rect RectTransform::canvas_rect() const { return resolve_frame(node()).canvas_bounds(); }

}  // namespace eng
