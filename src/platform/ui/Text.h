// A UI text label: a string drawn at a font size, colour and alignment inside the node's rectangle.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/FieldCodec.h"
#include "platform/ui/PhraseTable.h"

namespace eng {

// Where content sits in a rectangle (labels, layout groups): rows top to bottom, columns left to right.
enum class TextAnchor : int {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// Horizontal and vertical fractions of an anchor: (0, 1) upper left ... (1, 0) lower right.
[[nodiscard]] constexpr Vec2 anchor_fraction(TextAnchor anchor) {
  const int i = static_cast<int>(anchor);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

class Text : public Component {
 public:
  [[nodiscard]] const std::string& text() const { return text_; }
  // A text set from code replaces the phrase for good, even when the label has not awoken yet.
  void set_text(std::string text) {
    text_ = std::move(text);
    phrase_.clear();
  }
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  [[nodiscard]] float alpha() const { return color_.a; }
  void set_alpha(float alpha) { color_.a = alpha; }

  std::string text_;
  // The phrase shown in the current language, with text_ as its fallback; empty for a literal text.
  std::string phrase_;
  int font_size_ = 40;
  Color color_{0, 0, 0, 1};
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  bool rich_text_ = true;
  // Labels let the pointer through unless asked to catch it.
  bool raycast_target_ = false;

 protected:
  void awake() override {
    if (!phrase_.empty()) text_ = phrases(world()).translate(phrase_, text_);
  }
};

}  // namespace eng
