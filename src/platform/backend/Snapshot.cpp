/*
 * Draws frames into a memory surface and hands the result out as pixels or a PNG. open builds a
 * chain in which each link uses the one before: surface, software renderer, FrameRenderer;
 * teardown runs the other way. draw fills the surface, and snapshot and save_png read what it last
 * left there.
 */
#include "platform/backend/Snapshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/backend/SdlExtras.h"

namespace eng {

struct OffscreenTarget::Handles {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Handles() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

std::unique_ptr<OffscreenTarget> OffscreenTarget::open(int width, int height, const std::filesystem::path& font,
                                                       std::string& error) {
  // The upper limit also keeps the int pixel index in snapshot() in range: at most 16384 x 16384 -
  // 1 = 268435455.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    error = "the image size must be between 1x1 and 16384x16384";
    return nullptr;
  }
  std::unique_ptr<OffscreenTarget> target(new OffscreenTarget());
  target->sdl_ = std::make_unique<Handles>();
  Handles& h = *target->sdl_;
  h.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (h.surface) h.renderer = SDL_CreateSoftwareRenderer(h.surface);
  // Covers both failures, since without a surface no renderer is attempted. Returning destroys
  // target, which frees a surface already made.
  if (!h.renderer) {
    error = std::string("cannot draw off-screen: ") + SDL_GetError();
    return nullptr;
  }
  target->renderer_ = std::make_unique<FrameRenderer>(h.renderer, font);
  return target;
}

OffscreenTarget::~OffscreenTarget() {
  renderer_.reset();  // its textures belong to the SDL renderer, which goes next
  sdl_.reset();
}

void OffscreenTarget::draw(World& world, const AdOverlay& overlay) {
  renderer_->draw(world, overlay);
  // Draw calls may still be queued; presenting carries them out, so the surface holds the finished
  // frame.
  SDL_RenderPresent(sdl_->renderer);
}

Snapshot OffscreenTarget::snapshot() const {
  Snapshot shot;
  SDL_Surface* s = sdl_->surface;
  shot.width = s->w;
  shot.height = s->h;
  shot.letterbox = renderer_->letterbox();
  shot.pixels.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Steps by pitch, since a row may be longer than 4 * w bytes. RGBA32 means r, g, b, a in
    // memory order on any machine.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x)
      shot.pixels[static_cast<std::size_t>(y * s->w + x)] = {row[4 * x], row[4 * x + 1], row[4 * x + 2],
                                                             row[4 * x + 3]};
  }
  SDL_UnlockSurface(s);
  return shot;
}

bool OffscreenTarget::save_png(const std::filesystem::path& file, std::string& error) const {
  std::string library_error;
  const sdl::ImageLibrary* image = sdl::image_library(library_error);
  if (!image) {
    error = file.string() + ": cannot write the PNG: " + library_error;
    return false;
  }
  if (image->SavePNG(sdl_->surface, file.c_str()) != 0) {
    error = file.string() + ": cannot write the PNG: " + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace eng
