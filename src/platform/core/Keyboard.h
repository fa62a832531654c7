// Key states of one World (world.service<Keyboard>()): held keys and the edges of the current frame.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace eng {

class Keyboard {
 public:
  // Records a key change; `frame` is the frame in which it happened.
  void set_key(std::string_view key, bool down, std::int64_t frame) {
    std::string k(key);
    if (down) {
      if (held_.insert(k).second) {
        pressed_.insert(k);
        pressed_frame_ = frame;
      }
    } else if (held_.erase(k) > 0) {
      released_.insert(k);
      released_frame_ = frame;
    }
  }
  [[nodiscard]] bool is_down(std::string_view key) const { return held_.find(key) != held_.end(); }
  // True during the frame in which the key went down.
  [[nodiscard]] bool was_pressed(std::string_view key, std::int64_t frame) const {
    return pressed_frame_ == frame && pressed_.find(key) != pressed_.end();
  }
  [[nodiscard]] bool was_released(std::string_view key, std::int64_t frame) const {
    return released_frame_ == frame && released_.find(key) != released_.end();
  }
  // Forgets the edges of earlier frames; called at the start of a frame.
  void begin_frame(std::int64_t frame) {
    if (pressed_frame_ != frame) pressed_.clear();
    if (released_frame_ != frame) released_.clear();
  }

 private:
  std::set<std::string, std::less<>> held_, pressed_, released_;
  std::int64_t pressed_frame_ = -1, released_frame_ = -1;
};

}  // namespace eng
