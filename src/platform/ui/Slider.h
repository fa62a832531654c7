// A value between a minimum and a maximum, shown by a fill rectangle; reports every change.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"

namespace eng {

class Slider : public Component {
 public:
  [[nodiscard]] float value() const { return value_; }
  // Sets the value (clamped, rounded with whole numbers); a change runs onValueChanged and then the
  // value listeners, and moves the fill.
  void set_value(float value);
  // The same without the notifications.
  void set_value_without_notify(float value);
  [[nodiscard]] float min_value() const { return min_value_; }
  [[nodiscard]] float max_value() const { return max_value_; }
  // The value as a fraction of the range (0 when the range is empty).
  [[nodiscard]] float normalized_value() const;
  void set_normalized_value(float fraction);
  // Code listeners, called with the new value after the authored list.
  void add_value_listener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
  void remove_all_value_listeners() { listeners_.clear(); }

  float min_value_ = 0;
  float max_value_ = 1;
  float value_ = 0;
  bool whole_numbers_ = false;
  bool interactable_ = true;
  Ref<Node> fill_rect_;  // its anchor_max.x follows the normalized value
  CallbackList on_value_changed_;

 protected:
  void awake() override { update_fill(); }

 private:
  [[nodiscard]] float clamp_value(float value) const;
  void update_fill();
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace eng
