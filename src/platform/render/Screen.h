// The device screen in pixels; a per-World service (world.service<Screen>()), portrait by default.
#pragma once

namespace eng {

struct Screen {
  int width = 1080;
  int height = 2280;
  // Width over height, as cameras see it.
  [[nodiscard]] float aspect() const {
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  }
};

}  // namespace eng
