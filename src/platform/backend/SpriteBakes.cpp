#include "platform/backend/SpriteBakes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {
namespace {

// Transparent texels around a bake: the soft rims reach half a pixel past a shape's edge.
constexpr int kMargin = 2;

bool same_scale(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) <= 1e-4f * std::fabs(b.x) && std::fabs(a.y - b.y) <= 1e-4f * std::fabs(b.y);
}

}  // namespace

bool bakeable_map(const Affine2& m) {
  return std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && std::fabs(m.a) > 1e-3f && std::fabs(m.d) > 1e-3f;
}

bool SpriteBake::corners(const Affine2& to_output, Vec2 (&out)[4]) const {
  return corners_of({0, 0, static_cast<float>(width), static_cast<float>(height)}, to_output, out);
}

bool SpriteBake::corners_of(const Rect& r, const Affine2& to_output, Vec2 (&out)[4]) const {
  // The texels lie as the output's pixels do, moved by where the sprite is drawn now.
  Vec2 at{to_output.tx - origin.x, to_output.ty - origin.y};
  // Drawn where it was baked, or a whole number of pixels away: exactly on the pixels.
  const bool whole = std::fabs(at.x - std::round(at.x)) < 0.01f && std::fabs(at.y - std::round(at.y)) < 0.01f;
  if (whole) at = {std::round(at.x), std::round(at.y)};
  const float x0 = at.x + r.x, y0 = at.y + r.y, x1 = x0 + r.width, y1 = y0 + r.height;
  out[0] = {x0, y1};
  out[1] = {x1, y1};
  out[2] = {x1, y0};
  out[3] = {x0, y0};
  return whole;
}

struct SpriteBakes::Impl {
  struct PerSprite {
    std::vector<SpriteBake> bakes;
    std::int64_t last_bake = -1;  // the frame of its latest bake
  };
  // Small bakes share large textures, so that a frame switches textures seldom: on llvmpipe each
  // switch costs about what filling twenty thousand pixels does.
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  struct Page {
    SDL_Texture* texture = nullptr;
    std::vector<Shelf> shelves;
    int live = 0;  // bakes on it
  };
  SDL_Renderer* renderer = nullptr;
  SpriteBakeLimits limits;
  int largest_side = 4096;
  int page_side = 2048;
  bool premultiplied = false;  // the renderer blends premultiplied textures: bakes can be made
  SDL_BlendMode premultiplied_blend = SDL_BLENDMODE_INVALID;
  std::unordered_map<const void*, PerSprite> sprites;
  std::vector<Page> pages;
  std::unordered_map<SDL_Texture*, bool> linear;  // the textures filtered linearly now
  Mesh mesh;
  std::vector<Uint32> pixels;

  [[nodiscard]] std::int64_t page_texels() const { return static_cast<std::int64_t>(page_side) * page_side; }
  [[nodiscard]] bool shares_page(int w, int h) const { return w < page_side / 4 && h < page_side / 4; }

  void release(SpriteBake& b, std::int64_t& texels) {
    if (!b.texture) return;
    if (b.page >= 0) {
      Page& page = pages[static_cast<std::size_t>(b.page)];
      if (--page.live == 0) {
        linear.erase(page.texture);
        SDL_DestroyTexture(page.texture);
        page = Page{};
        texels -= page_texels();
      }
    } else {
      linear.erase(b.texture);
      SDL_DestroyTexture(b.texture);
      texels -= static_cast<std::int64_t>(b.width) * b.height;
    }
    b.texture = nullptr;
  }

  // Frees the least recently drawn bakes (none drawn in `frame`) until `needed` more texels fit.
  bool make_room(std::int64_t needed, std::int64_t frame, std::int64_t& texels) {
    while (texels + needed > limits.budget_texels) {
      PerSprite* owner = nullptr;
      std::size_t index = 0;
      std::int64_t oldest = frame;
      for (auto& [key, p] : sprites)
        for (std::size_t i = 0; i < p.bakes.size(); ++i)
          if (p.bakes[i].last_used < oldest) {
            oldest = p.bakes[i].last_used;
            owner = &p;
            index = i;
          }
      if (!owner) return false;
      release(owner->bakes[index], texels);
      owner->bakes.erase(owner->bakes.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return true;
  }

  // A place for w x h texels (and a transparent texel of gap) on a shared page with room.
  bool place_on_page(int w, int h, int& page_index, SDL_Rect& slot) {
    const int gw = w + 1, gh = h + 1;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      Page& page = pages[i];
      if (!page.texture) continue;
      for (Shelf& shelf : page.shelves)
        if (shelf.height >= gh && shelf.height <= gh + gh / 2 && shelf.x + gw <= page_side) {
          slot = {shelf.x, shelf.y, w, h};
          shelf.x += gw;
          page_index = static_cast<int>(i);
          return true;
        }
      const int top = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().height;
      if (top + gh <= page_side) {
        page.shelves.push_back({top, gh, gw});
        slot = {0, top, w, h};
        page_index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  SDL_Texture* new_texture(int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    const std::vector<Uint32> clear(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (SDL_UpdateTexture(t, nullptr, clear.data(), w * 4) != 0 ||
        SDL_SetTextureBlendMode(t, premultiplied_blend) != 0) {
      SDL_DestroyTexture(t);
      return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // drawn where it was made
    return t;
  }

  // Draws the mesh into a w x h render target and reads it back into `pixels`. The textures drawn
  // from are plain ones: on llvmpipe drawing from a render target costs several times as much.
  bool draw_mesh(int w, int h) {
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    bool done = false;
    if (SDL_SetRenderTarget(renderer, target) == 0) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
      SDL_RenderClear(renderer);
      // Blending onto transparent black leaves premultiplied colour: each shape over the ones
      // before, as the frame would have blended them.
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      const MeshVertex* v = mesh.vertices.data();
      SDL_RenderGeometryRaw(renderer, nullptr, &v->position.x, sizeof(MeshVertex),
                            reinterpret_cast<const SDL_Color*>(&v->color), sizeof(MeshVertex), &v->uv.x,
                            sizeof(MeshVertex), static_cast<int>(mesh.vertices.size()), mesh.indices.data(),
                            static_cast<int>(mesh.indices.size()), sizeof(int));
      pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      done = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    }
    SDL_SetRenderTarget(renderer, previous);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_DestroyTexture(target);
    return done;
  }
};

SpriteBakes::SpriteBakes(SDL_Renderer* renderer, SpriteBakeLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->limits = limits;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
    impl_->largest_side = std::min(info.max_texture_width, info.max_texture_height);
  impl_->page_side = std::min(2048, impl_->largest_side);
  // A bake holds premultiplied colour (shapes blended onto transparent black), so it is drawn
  // with a blend that takes it as such. SDL's software renderer has none: it keeps drawing
  // triangles, and the screenshots it makes stay as they are.
  Impl& d = *impl_;
  d.premultiplied_blend =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  if (SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1)) {
    d.premultiplied = SDL_SetTextureBlendMode(probe, d.premultiplied_blend) == 0;
    SDL_DestroyTexture(probe);
  }
}

SpriteBakes::~SpriteBakes() {
  for (auto& [key, p] : impl_->sprites)
    for (SpriteBake& b : p.bakes) impl_->release(b, texels_);
}

bool SpriteBakes::set_linear(SDL_Texture* texture, bool linear) {
  bool& now = impl_->linear[texture];
  if (now == linear) return false;
  now = linear;
  return true;
}

bool SpriteBakes::available() const { return impl_->premultiplied; }

SpriteBake* SpriteBakes::find(const void* key, const Affine2& to_output, std::int64_t frame) {
  if (!bakeable_map(to_output)) return nullptr;
  auto it = impl_->sprites.find(key);
  if (it == impl_->sprites.end()) return nullptr;
  const Vec2 s{to_output.a, to_output.d};
  for (SpriteBake& b : it->second.bakes)
    if (same_scale(b.scale, s)) {
      b.last_used = frame;
      return &b;
    }
  return nullptr;
}

bool SpriteBakes::may_bake(const void* key, const Affine2& to_output, std::int64_t frame) const {
  if (!impl_->premultiplied || !bakeable_map(to_output)) return false;
  auto it = impl_->sprites.find(key);
  if (it == impl_->sprites.end()) return true;
  const std::int64_t last = it->second.last_bake;
  return last < 0 || last == frame || frame - last >= impl_->limits.settle_frames;
}

SpriteBake* SpriteBakes::make(const void* key, const std::vector<ShapeOutline>& outlines, const Affine2& to_output,
                              std::int64_t frame) {
  if (outlines.empty() || !may_bake(key, to_output, frame)) return nullptr;
  Impl& d = *impl_;
  Impl::PerSprite& p = d.sprites[key];
  p.last_bake = frame;  // a bake that fails is not tried again until the sprite settles either
  // The sprite as this frame would draw it, in output pixels; the bake is that picture moved by
  // whole pixels, so each triangle covers the same pixels it would have.
  d.mesh.clear();
  for (const ShapeOutline& o : outlines) append_outline(d.mesh, o, to_output, Color{});
  if (d.mesh.indices.empty()) return nullptr;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const MeshVertex& v : d.mesh.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
  }
  // A sprite whose first shape is an opaque rectangle hides what is beneath the pixels it covers:
  // those can be drawn without blending.
  const ShapeOutline& first = outlines.front();
  const bool base = first.straight_rect && to_rgba8(first.color).a == 255;
  Vec2 rlo{1e30f, 1e30f}, rhi{-1e30f, -1e30f};
  for (Vec2 q : first.points) {
    const Vec2 v = to_output.apply(q);
    rlo = {std::min(rlo.x, v.x), std::min(rlo.y, v.y)};
    rhi = {std::max(rhi.x, v.x), std::max(rhi.y, v.y)};
  }
  // The pixels whose centres the rectangle covers, as the rasteriser fills them.
  const int cx0 = static_cast<int>(std::ceil(rlo.x - 0.5f)), cx1 = static_cast<int>(std::ceil(rhi.x - 0.5f));
  const int cy0 = static_cast<int>(std::ceil(rlo.y - 0.5f)), cy1 = static_cast<int>(std::ceil(rhi.y - 0.5f));
  const int x0 = static_cast<int>(std::floor(lo.x)) - kMargin, x1 = static_cast<int>(std::ceil(hi.x)) + kMargin;
  const int y0 = static_cast<int>(std::floor(lo.y)) - kMargin, y1 = static_cast<int>(std::ceil(hi.y)) + kMargin;
  const int w = x1 - x0, h = y1 - y0;
  const std::int64_t area = static_cast<std::int64_t>(w) * h;
  if (w <= 0 || h <= 0 || w > d.largest_side || h > d.largest_side || area > d.limits.largest_texels) return nullptr;
  if (p.bakes.size() >= d.limits.per_sprite) {
    auto oldest = std::min_element(p.bakes.begin(), p.bakes.end(),
                                   [](const SpriteBake& a, const SpriteBake& b) { return a.last_used < b.last_used; });
    d.release(*oldest, texels_);
    p.bakes.erase(oldest);
  }
  const Vec2 shift{static_cast<float>(x0), static_cast<float>(y0)};
  for (MeshVertex& v : d.mesh.vertices) v.position = v.position - shift;
  if (!d.draw_mesh(w, h)) return nullptr;
  SpriteBake bake;
  bake.width = w;
  bake.height = h;
  bake.scale = {to_output.a, to_output.d};
  bake.origin = {to_output.tx - shift.x, to_output.ty - shift.y};
  SDL_Rect slot{0, 0, w, h};
  if (d.shares_page(w, h)) {
    if (!d.place_on_page(w, h, bake.page, slot)) {
      if (!d.make_room(d.page_texels(), frame, texels_)) return nullptr;
      auto free = std::find_if(d.pages.begin(), d.pages.end(), [](const Impl::Page& g) { return !g.texture; });
      if (free == d.pages.end()) free = d.pages.insert(d.pages.end(), Impl::Page{});
      free->texture = d.new_texture(d.page_side, d.page_side);
      if (!free->texture) return nullptr;
      texels_ += d.page_texels();
      if (!d.place_on_page(w, h, bake.page, slot)) return nullptr;
    }
    bake.texture = d.pages[static_cast<std::size_t>(bake.page)].texture;
    bake.texture_size = {static_cast<float>(d.page_side), static_cast<float>(d.page_side)};
  } else {
    if (!d.make_room(area, frame, texels_)) return nullptr;
    bake.texture = d.new_texture(w, h);
    if (!bake.texture) return nullptr;
    texels_ += area;
    bake.texture_size = {static_cast<float>(w), static_cast<float>(h)};
  }
  SDL_UpdateTexture(bake.texture, &slot, d.pixels.data(), w * 4);
  if (bake.page >= 0) ++d.pages[static_cast<std::size_t>(bake.page)].live;
  bake.at = {static_cast<float>(slot.x), static_cast<float>(slot.y)};
  bake.blend = static_cast<int>(d.premultiplied_blend);
  if (base && cx1 > cx0 && cy1 > cy0)
    bake.cover = {static_cast<float>(cx0 - x0), static_cast<float>(cy0 - y0), static_cast<float>(cx1 - cx0),
                  static_cast<float>(cy1 - cy0)};
  bake.last_used = frame;
  p.bakes.push_back(bake);
  return &p.bakes.back();
}

void SpriteBakes::forget(const void* key) {
  auto it = impl_->sprites.find(key);
  if (it == impl_->sprites.end()) return;
  for (SpriteBake& b : it->second.bakes) impl_->release(b, texels_);
  impl_->sprites.erase(it);
}

void SpriteBakes::evict_unused(std::int64_t frame, std::int64_t frames) {
  for (auto it = impl_->sprites.begin(); it != impl_->sprites.end();) {
    auto& bakes = it->second.bakes;
    for (auto b = bakes.begin(); b != bakes.end();) {
      if (frame - b->last_used > frames) {
        impl_->release(*b, texels_);
        b = bakes.erase(b);
      } else {
        ++b;
      }
    }
    if (bakes.empty() && frame - it->second.last_bake > impl_->limits.settle_frames) it = impl_->sprites.erase(it);
    else ++it;
  }
}

}  // namespace eng
