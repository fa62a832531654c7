/*
 * Reads padding from data and lays out a node's children along one axis. Arranging runs in passes:
 * gather the children that take part with their sizes, total those on the main axis, settle a size
 * and a slot for each, then walk the slots and write the rectangles. A child's slot can be wider
 * than the child, which is how uncontrolled children are spread apart. The results overwrite the
 * children's anchors and size deltas, which the next call reads back as their current sizes.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/core/Node.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace eng {

bool FieldCodec<RectOffset>::read(const Value& v, RectOffset& out, FieldContext& ctx) {
  int* fields[] = {&out.left, &out.right, &out.top, &out.bottom};
  static constexpr const char* names[] = {"left", "right", "top", "bottom"};
  if (v.is_array()) {
    if (v.as_array().size() != 4) return ctx.fail("expected [left, right, top, bottom]");
    for (int i = 0; i < 4; ++i) {
      FieldContext item = ctx.child(static_cast<std::size_t>(i));
      if (!FieldCodec<int>::read(v.as_array()[static_cast<std::size_t>(i)], *fields[i], item)) return false;
    }
    return true;
  }
  if (!v.is_object())
    return ctx.fail("expected {\"left\", \"right\", \"top\", \"bottom\"}, found " + std::string(v.type_name()));
  for (int i = 0; i < 4; ++i) {
    // A missing key keeps the value already in the output, whereas the array form must give all
    // four.
    if (const Value* m = v.find(names[i])) {
      FieldContext item = ctx.child(names[i]);
      if (!FieldCodec<int>::read(*m, *fields[i], item)) return false;
    }
  }
  return true;
}

namespace {

struct Item {
  RectTransform* rect = nullptr;
  float min[2]{}, pref[2]{}, flex[2]{}, current[2]{};
};

float pick(float authored, float otherwise) { return authored >= 0 ? authored : otherwise; }

}  // namespace

void LinearLayoutGroup::arrange_children(Node& node, Vec2 size) {
  if (!enabled()) return;
  // Scratch kept across calls (arranging never nests): a steady frame allocates nothing here.
  static thread_local std::vector<Item> items;
  static thread_local std::vector<float> sizes, slots;
  items.clear();
  for (std::size_t i = 0; i < node.child_count(); ++i) {
    Node* child = node.child(i);
    if (!child->active_self() || child->is_destroy_pending()) continue;
    auto* rt = child->get_component<RectTransform>();
    if (!rt) continue;
    const auto* le = child->get_component<LayoutElement>();
    if (le && le->enabled() && le->ignore_layout_) continue;
    Item it;
    it.rect = rt;
    // Current size is the anchor span's share of the parent plus the delta: a span of 0.5 in a
    // width of 400 with delta -20 gives 180. Once arranged, the anchors coincide and the delta
    // alone is the size.
    const float cur[2] = {(rt->anchor_max_.x - rt->anchor_min_.x) * size.x + rt->size_delta_.x,
                          (rt->anchor_max_.y - rt->anchor_min_.y) * size.y + rt->size_delta_.y};
    const bool use = le && le->enabled();
    const float mins[2] = {use ? le->min_width_ : -1, use ? le->min_height_ : -1};
    const float prefs[2] = {use ? le->preferred_width_ : -1, use ? le->preferred_height_ : -1};
    const float flexes[2] = {use ? le->flexible_width_ : -1, use ? le->flexible_height_ : -1};
    for (int a = 0; a < 2; ++a) {
      it.current[a] = cur[a];
      it.min[a] = pick(mins[a], 0);
      // An unset preferred size falls back to the authored minimum, then to the current size. It
      // never ends below the minimum, which the cross-axis clamp further down relies on.
      it.pref[a] = std::max(it.min[a], pick(prefs[a], pick(mins[a], cur[a])));
      it.flex[a] = pick(flexes[a], 0);
    }
    items.push_back(it);
  }
  if (reverse_arrangement_) std::reverse(items.begin(), items.end());
  // Past this point there is at least one item, so the unsigned n - 1 used for the spacing cannot
  // wrap.
  if (items.empty()) return;

  const int m = vertical_ ? 1 : 0;  // main axis
  const int c = 1 - m;
  const float pad_start[2] = {static_cast<float>(padding_.left), static_cast<float>(padding_.top)};
  const float pad_end[2] = {static_cast<float>(padding_.right), static_cast<float>(padding_.bottom)};
  const float avail[2] = {size.x - pad_start[0] - pad_end[0], size.y - pad_start[1] - pad_end[1]};
  const bool control[2] = {child_control_width_, child_control_height_};
  const bool expand[2] = {child_force_expand_width_, child_force_expand_height_};
  // Alignment as the fraction of spare space put before the content, measured from the left and
  // from the top.
  const Vec2 frac = anchor_fraction(child_alignment_);
  const float align[2] = {frac.x, 1.0f - frac.y};

  const std::size_t n = items.size();
  const float spacing = spacing_ * static_cast<float>(n - 1);
  sizes.assign(n, 0.0f);
  slots.assign(n, 0.0f);
  float sum_min = 0, sum_pref = 0, sum_flex = 0, sum_cur = 0;
  for (auto& it : items) {
    // Forced expansion gives every child a weight of at least 1; larger authored weights keep
    // their bigger share.
    if (expand[m]) it.flex[m] = std::max(it.flex[m], 1.0f);
    sum_min += it.min[m], sum_pref += it.pref[m], sum_flex += it.flex[m], sum_cur += it.current[m];
  }
  const float room = avail[m] - spacing;
  for (std::size_t i = 0; i < n; ++i) {
    const Item& it = items[i];
    if (control[m]) {
      if (room >= sum_pref) {
        // With room 300, two preferred sizes of 100 and weights 1 and 3, the spare 100 splits into
        // 25 and 75, giving 125 and 175.
        sizes[i] = it.pref[m] + (sum_flex > 0 ? (room - sum_pref) * it.flex[m] / sum_flex : 0);
      } else {
        // Too little room shrinks all children by the same fraction between minimum and preferred:
        // room 150, minimums 50 and 50, preferred 100 and 100 give t 0.5 and sizes of 75. Below
        // the minimum total t stays 0 and the content overflows.
        const float t = sum_pref > sum_min ? std::clamp((room - sum_min) / (sum_pref - sum_min), 0.0f, 1.0f) : 0.0f;
        sizes[i] = it.min[m] + (it.pref[m] - it.min[m]) * t;
      }
      slots[i] = sizes[i];
    } else {
      sizes[i] = it.current[m];
      // Spare room widens the slot only; the child keeps its size and is aligned inside the slot
      // later.
      slots[i] = sizes[i] + (room > sum_cur && sum_flex > 0 ? (room - sum_cur) * it.flex[m] / sum_flex : 0);
    }
  }
  float used = spacing;
  for (float s : slots) used += s;
  // When the content overflows, the difference is negative, so centred content spills out equally
  // at both ends.
  float pos = pad_start[m] + (avail[m] - used) * align[m];

  for (std::size_t i = 0; i < n; ++i) {
    const Item& it = items[i];
    float offset[2], extent[2];
    offset[m] = pos + (slots[i] - sizes[i]) * align[m];
    extent[m] = sizes[i];
    pos += slots[i] + spacing_;
    if (control[c]) {
      const float flex = expand[c] ? std::max(it.flex[c], 1.0f) : it.flex[c];
      // Any flexible weight fills the cross axis; otherwise the available space is held between
      // minimum and preferred.
      extent[c] = flex > 0 ? avail[c] : std::clamp(avail[c], it.min[c], it.pref[c]);
    } else {
      extent[c] = it.current[c];
    }
    offset[c] = pad_start[c] + (avail[c] - extent[c]) * align[c];

    // Children are anchored at the group's top-left corner; offsets run right and down from it.
    RectTransform& rt = *it.rect;
    rt.set_anchors({0, 1}, {0, 1});
    rt.size_delta_ = {extent[0], extent[1]};
    // The position is that of the pivot, with y negated because offsets run down: offset 10, width
    // 100 and pivot 0.5 give x 60.
    rt.set_anchored_position({offset[0] + extent[0] * rt.pivot_.x, -(offset[1] + extent[1] * (1.0f - rt.pivot_.y))});
  }
}

}  // namespace eng
