// The root of a UI tree: what is drawn and hit-tested in screen space, sorted by sorting order.
#pragma once
#include <string_view>

#include "platform/core/Component.h"
#include "platform/data/FieldCodec.h"

namespace eng {

// Only screen-space overlay canvases are drawn and hit-tested; the other modes are kept for data.
enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

template <>
struct EnumNames<RenderMode> {
  static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};

class Canvas : public Component {
 public:
  [[nodiscard]] int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }

  // Higher orders are drawn later and hit first. A canvas inside another sorts its subtree by its own
  // order unless override_sorting_ is off, in which case it takes its parent canvas's order.
  int sorting_order_ = 0;
  bool override_sorting_ = true;
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
};

}  // namespace eng
