/*
 * Keeps the value within its range and the fill's right anchor at the matching fraction. A setter
 * clamps, stores and moves the fill before anyone is notified, so listeners find value and fill in
 * agreement.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/ui/RectTransform.h"

namespace eng {

float Slider::clamp_value(float value) const {
  // The limits may be given in reverse: minimum 10 and maximum 0 still clamp to 0..10.
  const float lo = min_value_ < max_value_ ? min_value_ : max_value_;
  const float hi = min_value_ < max_value_ ? max_value_ : min_value_;
  if (!(value >= lo)) value = lo;  // NaN goes to the minimum
  if (value > hi) value = hi;
  if (whole_numbers_) value = std::round(value);
  return value;
}

void Slider::set_value_without_notify(float value) {
  value_ = clamp_value(value);
  update_fill();
}

void Slider::set_value(float value) {
  const float next = clamp_value(value);
  // Compares after clamping, so setting 1.5 on a 0..1 slider already at 1 notifies nobody.
  if (next == value_) return;
  value_ = next;
  update_fill();
  on_value_changed_.invoke();
  // A listener may add or clear listeners; run the ones present at the change.
  const auto listeners = listeners_;
  // Reads value_ anew for each call: if a listener sets the slider again, later ones get the newer
  // value.
  for (const auto& fn : listeners) fn(value_);
}

float Slider::normalized_value() const {
  if (max_value_ == min_value_) return 0;
  return (value_ - min_value_) / (max_value_ - min_value_);
}

void Slider::set_normalized_value(float fraction) { set_value(min_value_ + (max_value_ - min_value_) * fraction); }

void Slider::update_fill() {
  Node* fill = fill_rect_.get();
  if (!fill) return;
  if (auto* rect = fill->get_component<RectTransform>()) {
    rect->anchor_min_.x = 0;
    rect->anchor_max_.x = normalized_value();
  }
}

}  // namespace eng
