// Places a node's children in a row (horizontal) or a column (vertical), in child order, with padding,
// spacing and alignment; optionally sizes them from their LayoutElement.
#pragma once
#include "platform/core/Component.h"
#include "platform/data/FieldCodec.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace eng {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  friend constexpr bool operator==(RectOffset, RectOffset) = default;
};

// {"left", "right", "top", "bottom"} or [left, right, top, bottom].
template <>
struct FieldCodec<RectOffset> {
  static bool read(const Value& v, RectOffset& out, FieldContext& ctx);
};

class LinearLayoutGroup : public Component, public LayoutController {
 public:
  void arrange_children(Node& node, Vec2 size) override;

  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor child_alignment_ = TextAnchor::UpperLeft;
  // Sizes come from each child's LayoutElement (minimum, preferred, flexible) when controlled;
  // otherwise children keep their own sizes.
  bool child_control_width_ = false;
  bool child_control_height_ = false;
  // Spare space is shared out among the children (grown when their size is controlled, spaced
  // apart otherwise).
  bool child_force_expand_width_ = false;
  bool child_force_expand_height_ = false;
  bool reverse_arrangement_ = false;

 protected:
  explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace eng
