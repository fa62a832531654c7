// Paces fixed game frames by real time: real seconds accumulate and each whole frame's worth runs
// one frame. After a stall (a dragged window, a breakpoint, a slow disk) at most a few frames catch
// up and the rest of the lost time is dropped, so the game slows down instead of fast-forwarding.
#pragma once
#include <algorithm>
#include <cmath>

namespace eng {

class FrameClock {
 public:
  explicit FrameClock(double frame_seconds = 1.0 / 60.0, int max_catch_up = 4)
      : frame_(frame_seconds), max_catch_up_(max_catch_up) {}

  // Adds `elapsed` real seconds; returns how many frames to run now (0..max_catch_up).
  int advance(double elapsed) {
    if (!(elapsed > 0)) return 0;  // a clock that went backwards or NaN adds nothing
    accumulated_ += elapsed;
    // A hair of tolerance: 60 Hz displays report 16.6 or 16.7 ms and each should count as a frame.
    const double slack = frame_ * 0.02;
    int frames = static_cast<int>(std::floor((accumulated_ + slack) / frame_));
    if (frames > max_catch_up_) {
      frames = max_catch_up_;
      accumulated_ = 0;  // what is beyond the catch-up is lost time, not owed frames
      ++stalls_;
      return frames;
    }
    accumulated_ = std::max(0.0, accumulated_ - frames * frame_);
    return frames;
  }
  // Seconds until the next frame is due.
  [[nodiscard]] double until_next() const { return std::max(0.0, frame_ - accumulated_); }
  [[nodiscard]] int stalls() const { return stalls_; }

 private:
  double frame_;
  int max_catch_up_;
  double accumulated_ = 0;
  int stalls_ = 0;
};

}  // namespace eng
