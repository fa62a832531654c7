// Pixels read back from a drawn frame (a window or an off-screen image), for tests and screenshots.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/FrameRenderer.h"
#include "platform/backend/ShapeMesh.h"

namespace eng {

class World;

struct Snapshot {
  int width = 0, height = 0;
  std::vector<Rgba8> pixels;  // rows top to bottom
  Letterbox letterbox;        // where the device screen is in the picture
  [[nodiscard]] Rgba8 at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// An image of a given size drawn by SDL's software renderer: no display needed, the same drawing
// code as the window.
class OffscreenTarget {
 public:
  // nullptr and `error` when the image or its renderer cannot be made.
  [[nodiscard]] static std::unique_ptr<OffscreenTarget> open(int width, int height, const std::filesystem::path& font,
                                                             std::string& error);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  void draw(World& world, const AdOverlay& overlay);
  [[nodiscard]] Snapshot snapshot() const;
  // Writes the image as a PNG; false and `error` when the file cannot be written.
  bool save_png(const std::filesystem::path& file, std::string& error) const;
  [[nodiscard]] FrameRenderer& renderer() { return *renderer_; }

 private:
  OffscreenTarget() = default;
  struct Handles;
  std::unique_ptr<Handles> sdl_;
  std::unique_ptr<FrameRenderer> renderer_;
};

}  // namespace eng
