// Draws one frame of a World with an SDL renderer: each camera's view of the draw list, then the
// screen-space UI canvases, then the simulated ads over everything, the device screen letterboxed
// into the renderer's output. The same code draws the window and off-screen screenshots.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/Letterbox.h"
#include "platform/core/Math.h"

struct SDL_Renderer;

namespace eng {

class World;

// What the simulated outside services show over the game.
struct AdOverlay {
  std::string fullscreen;   // "interstitial", "rewarded", "app_open", or empty
  double seconds_left = 0;  // until the ad closes itself
  bool banner = false;
  Rect banner_rect;  // screen pixels, y down
};

// Counts of the last frame drawn, for benchmarks and tests.
struct FrameStats {
  int batches = 0;  // geometry submissions
  int triangles = 0;
  int world_quads = 0;
  int ui_elements = 0;
  int texts_rendered = 0;  // text lines rasterised this frame (cache misses)
  int baked_sprites = 0;   // vector sprites drawn from their bakes
  int bakes_made = 0;      // bakes drawn and read back this frame (each waits for the GPU)
  double pixels = 0;       // output pixels the triangles cover, overlaps counted again (fills not)
};

// The SDL calls of one drawn frame, kept so that a benchmark can make exactly the same calls again
// with bare SDL. The textures they name are the renderer's own: replay while it still draws that screen.
class RecordedFrame {
 public:
  RecordedFrame();
  ~RecordedFrame();
  RecordedFrame(const RecordedFrame&) = delete;
  RecordedFrame& operator=(const RecordedFrame&) = delete;
  // Makes the recorded calls again, in order, on the renderer they were made on.
  void replay() const;
  [[nodiscard]] std::size_t call_count() const;

 private:
  friend class FrameRenderer;
  struct Calls;
  std::unique_ptr<Calls> calls_;
};

class FrameRenderer {
 public:
  // `font_file`: the TrueType font for every text; when it cannot be opened texts are left out and
  // font_error() says why.
  FrameRenderer(SDL_Renderer* renderer, const std::filesystem::path& font_file);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the world as it stands (call after the frame's step), into the whole output.
  void draw(World& world, const AdOverlay& overlay);
  // Where the screen was placed in the output by the last draw.
  [[nodiscard]] const Letterbox& letterbox() const;
  [[nodiscard]] const FrameStats& stats() const;
  [[nodiscard]] const std::string& font_error() const;
  // false: every batch is built and none is handed to SDL, which measures the game's own share of
  // a frame (draw list, layout, meshes, batching) without the rasteriser's.
  void set_submit(bool submit);
  // false: vector sprites are drawn as triangles every frame, as before they were baked into
  // textures (comparisons and benchmarks).
  void set_sprite_baking(bool on);
  // The renderer can draw bakes (it blends premultiplied colour; SDL's software renderer cannot).
  [[nodiscard]] bool can_bake_sprites() const;
  // Texels the sprites' bakes hold.
  [[nodiscard]] std::int64_t baked_texels() const;
  // The next draw also writes the SDL calls it makes into `out`.
  void record_next_draw(RecordedFrame& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
