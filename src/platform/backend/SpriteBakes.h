// Vector sprites baked into textures, one per sprite and drawn scale: a frame then fills one
// textured quad where it blended every shape's triangles over each other. Drawn by the renderer
// that shows them (so each edge covers the pixels it would have), kept in plain textures within a
// texel budget and released with the renderer; headless runs have none.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend/ShapeMesh.h"
#include "platform/core/Affine.h"
#include "platform/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

struct SpriteBake {
  SDL_Texture* texture = nullptr;  // its own, or a page shared with other small bakes
  int page = -1;                   // the shared page, -1: its own texture
  Vec2 at{};                       // where its texels start in the texture
  Vec2 texture_size{1, 1};
  int width = 0, height = 0;  // texels
  // The sprite as drawn through a map of this scale (output pixels per sprite pixel, negative
  // where flipped): its texels lie as the output's pixels do.
  Vec2 scale{1, 1};
  Vec2 origin{};  // the texel point of the sprite's top-left corner (its pixel 0,0)
  Rect cover{};   // texels (y down) that hide whatever is beneath them: drawn without blending
  int blend = 0;  // the SDL blend mode of premultiplied colour, for the texels outside `cover`
  std::int64_t last_used = 0;

  // `texels` of the bake (y down) as texture coordinates (0..1).
  [[nodiscard]] Rect uv(const Rect& texels) const {
    return {(at.x + texels.x) / texture_size.x, (at.y + texels.y) / texture_size.y, texels.width / texture_size.x,
            texels.height / texture_size.y};
  }

  // The texture's corners in output pixels when the sprite is drawn through `to_output` (sprite
  // pixels -> output pixels): bottom-left, bottom-right, top-right, top-left of the picture.
  // True when they fall on whole pixels (the texels land one on one on pixels).
  bool corners(const Affine2& to_output, Vec2 (&out)[4]) const;
  // The same for a rectangle of its texels.
  bool corners_of(const Rect& texels, const Affine2& to_output, Vec2 (&out)[4]) const;
};

struct SpriteBakeLimits {
  std::int64_t budget_texels = 16 << 20;  // all bakes together (64 MB at four bytes a texel)
  std::int64_t largest_texels = 4 << 20;  // one bake; a sprite zoomed past it stays triangles
  // A sprite baked in an earlier frame at another scale waits this long before its next bake, so a
  // sprite whose scale is tweened draws as triangles instead of being baked every frame.
  std::int64_t settle_frames = 30;
  std::size_t per_sprite = 4;  // scales kept for one sprite
};

class SpriteBakes {
 public:
  explicit SpriteBakes(SDL_Renderer* renderer, SpriteBakeLimits limits = {});
  ~SpriteBakes();
  SpriteBakes(const SpriteBakes&) = delete;
  SpriteBakes& operator=(const SpriteBakes&) = delete;

  // The bake of the sprite `key` at the scale of `to_output` (sprite pixels -> output pixels),
  // or nullptr. The pointer holds until the next call.
  SpriteBake* find(const void* key, const Affine2& to_output, std::int64_t frame);
  // Whether make() would try now: the map neither turns nor shears and the sprite's scale is not
  // moving (a sprite baked in an earlier frame at another scale waits `settle_frames`).
  [[nodiscard]] bool may_bake(const void* key, const Affine2& to_output, std::int64_t frame) const;
  // Bakes the sprite `key` (its `outlines`) for drawing through `to_output`, drawing on the
  // renderer (submit what is pending first). nullptr: draw its triangles (too large, over the
  // budget, or the renderer cannot make it).
  SpriteBake* make(const void* key, const std::vector<ShapeOutline>& outlines, const Affine2& to_output,
                   std::int64_t frame);
  // Records the filter a texture of the bakes is to have; true when that is a change (the caller
  // sets it, once SDL has drawn what it queued with the texture).
  bool set_linear(SDL_Texture* texture, bool linear);
  // Releases the bakes of a sprite that is gone.
  void forget(const void* key);
  // Releases bakes no frame drew for `frames` frames.
  void evict_unused(std::int64_t frame, std::int64_t frames);

  [[nodiscard]] std::int64_t texels() const { return texels_; }
  // The renderer can draw bakes (it blends premultiplied colour); without, every sprite stays triangles.
  [[nodiscard]] bool available() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::int64_t texels_ = 0;
};

// True for a map that neither turns nor shears (flips allowed): only such draws use bakes, so a
// bake's texels land one on one output pixel.
[[nodiscard]] bool bakeable_map(const Affine2& m);

}  // namespace eng
