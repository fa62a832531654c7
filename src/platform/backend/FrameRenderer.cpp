/*
 * Draws one frame of a World through SDL: black bands, camera quads, UI, then the simulated ads,
 * each over the last. Sprites, texts and rectangles are turned into triangles in one shared batch,
 * which is sent when the texture or clip rectangle changes, or when something must draw outside
 * it. Sprites and rasterised texts are cached by frame number and dropped when long unused. The
 * same calls can be copied into a recording and replayed later. Code that draws directly on the
 * renderer, or changes a texture's state, has to flush the batch first to keep the drawing order.
 */
#include "platform/backend/FrameRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/backend/SdlExtras.h"
#include "platform/backend/ShapeMesh.h"
#include "platform/backend/SpriteBakes.h"
#include "platform/core/Affine.h"
#include "platform/core/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace eng {
namespace {

// Vertices go to SDL as raw pointers with a stride, so the layout is pinned here: colour at byte
// 8, texture coordinates at 12, 20 bytes in all with no padding.
static_assert(offsetof(MeshVertex, color) == 8 && offsetof(MeshVertex, uv) == 12 && sizeof(MeshVertex) == 20);
// The geometry calls reinterpret Rgba8 as SDL_Color, which needs equal sizes; the channels must
// stay in the order r, g, b, a as well.
static_assert(sizeof(Rgba8) == sizeof(SDL_Color));

// Cache entries nobody drew for this many frames are let go (a level's sprites after it ends).
constexpr std::int64_t kEvictAfterFrames = 600;

// One sprite ready to draw: its outlines (vector) or its texture (image).
struct SpriteEntry {
  // Weak, so the cache does not keep a sprite alive, and entry_for can tell a new sprite at a
  // reused address from the old one.
  std::weak_ptr<const Sprite> sprite;
  std::vector<ShapeOutline> outlines;
  SDL_Texture* texture = nullptr;
  bool image_failed = false;
  std::int64_t last_used = 0;
};

// One rasterised text block (white, tinted when drawn).
struct TextEntry {
  // The label as given, tags included; text_block compares it to tell a real hit from a hash
  // collision.
  std::string text;
  // The size asked for, not the smaller one the block may have been shrunk to, so the next lookup
  // finds it without fitting again.
  int pixel_size = 0;
  int wrap = 0;
  int align = 0;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  std::int64_t last_used = 0;
};

// Mixes each byte and then each layout number into the key by xor and multiply. Two texts may
// share a key, so whoever looks one up must compare the fields too.
std::uint64_t hash_text(std::string_view text, int size, int wrap, int align) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  for (int v : {size, wrap, align})
    h = (h ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))) * 1099511628211ull;
  return h;
}

// The visible characters of a label: rich-text tags (<b>, <color=#fff>, <size=40>, their closings)
// are not drawn.
std::string strip_tags(std::string_view text) {
  // Only the listed tag names are removed. Other text in angle brackets, and a "<" with no ">"
  // after it, is kept: "<b>Hi</b> 3<4" becomes "Hi 3<4".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, end - i - 1);
        if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
        // Cuts off a value, so "color=#fff" is matched as "color"; without "=" the whole tag is
        // the name.
        const std::string_view name = tag.substr(0, tag.find('='));
        if (name == "b" || name == "i" || name == "color" || name == "size" || name == "u" || name == "s") {
          i = end;
          continue;
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The map from a sprite's pixels (y down) onto the parallelogram of a quad's corners.
Affine2 sprite_onto(const Sprite& s, Vec2 bl, Vec2 br, Vec2 tl) {
  // The sprite's top left pixel corner lands on tl, and y runs from there towards bl. A 100x50
  // sprite on bl (10,60), br (110,60), tl (10,10) gives scale 1 and offset (10,10), so its pixel
  // corner (100,50) lands on br.
  const Vec2 ex = br - bl, ey = tl - bl;
  return {ex.x / s.size.x, -ey.x / s.size.y, ex.y / s.size.x, -ey.y / s.size.y, bl.x + ey.x, bl.y + ey.y};
}

bool axis_aligned(const Affine2& m) { return std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f; }

}  // namespace

// The SDL calls of one draw in order. Textures and the renderer are plain pointers that are not
// owned here, so a recording can be replayed only while they still exist.
struct RecordedFrame::Calls {
  enum class Kind { Color, Blend, TextureBlend, FillRect, Clip, NoClip, Geometry };
  // One struct serves every kind, and each kind reads only its own fields. The blend field starts
  // as normal blending, which fill_opaque relies on when it records its last call.
  struct Call {
    Kind kind;
    Rgba8 color{};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect clip{};
    SDL_FRect fill{};
    SDL_Texture* texture = nullptr;
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
  };
  SDL_Renderer* renderer = nullptr;
  std::vector<Call> list;
};

RecordedFrame::RecordedFrame() : calls_(std::make_unique<Calls>()) {}
RecordedFrame::~RecordedFrame() = default;
std::size_t RecordedFrame::call_count() const { return calls_->list.size(); }

// Repeats the recorded calls in their order, since clip, colour and blend mode hold until the next
// call that sets them. A frame that was never recorded has no renderer and draws nothing.
void RecordedFrame::replay() const {
  SDL_Renderer* r = calls_->renderer;
  if (!r) return;
  using Kind = Calls::Kind;
  for (const Calls::Call& c : calls_->list) {
    switch (c.kind) {
      case Kind::Color: SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a); break;
      case Kind::Blend: SDL_SetRenderDrawBlendMode(r, c.blend); break;
      case Kind::TextureBlend: SDL_SetTextureBlendMode(c.texture, c.blend); break;
      case Kind::FillRect: SDL_RenderFillRectF(r, &c.fill); break;
      case Kind::Clip: SDL_RenderSetClipRect(r, &c.clip); break;
      case Kind::NoClip: SDL_RenderSetClipRect(r, nullptr); break;
      case Kind::Geometry: {
        const MeshVertex* v = c.vertices.data();
        SDL_RenderGeometryRaw(r, c.texture, &v->position.x, sizeof(MeshVertex),
                              reinterpret_cast<const SDL_Color*>(&v->color), sizeof(MeshVertex), &v->uv.x,
                              sizeof(MeshVertex), static_cast<int>(c.vertices.size()), c.indices.data(),
                              static_cast<int>(c.indices.size()), sizeof(int));
        break;
      }
    }
  }
}

struct FrameRenderer::Impl {
  SDL_Renderer* renderer = nullptr;
  std::filesystem::path font_file;
  std::string font_error;
  bool ttf_started = false;
  const sdl::FontLibrary* ttf = nullptr;     // opened with the renderer
  const sdl::ImageLibrary* image = nullptr;  // opened by the first image sprite
  std::string image_error;
  std::unordered_map<int, TTF_Font*> fonts;  // by pixel size
  std::unordered_map<const Sprite*, SpriteEntry> sprites;
  std::unique_ptr<SpriteBakes> bakes;  // vector sprites as textures
  bool baking = true;
  std::unordered_map<std::uint64_t, TextEntry> texts;
  // Counts draws from 1 and is the clock of the caches: last_used holds a value of it.
  std::int64_t frame = 0;
  Letterbox box;
  FrameStats stats;
  // When false, flush still counts and records the batch but sends no geometry to SDL.
  bool submit = true;

  // The batch being built: one texture (or none) and one clip rectangle.
  Mesh batch;
  SDL_Texture* batch_texture = nullptr;
  // False means the renderer's clip is not known to match `clip`, so batch_for sets it again even
  // for an equal rectangle.
  bool clipped = false;
  SDL_Rect clip{};
  // The screen's area in the output: nothing is drawn on the letterbox bands around it.
  SDL_Rect area_clip{};
  std::vector<UiElement> ui;
  std::vector<int> fill_source;               // a filled image's triangles, copied for each piece of its region
  ShapeOutline rect_scratch;                  // fill_output_rect's outline
  RecordedFrame::Calls* recording = nullptr;  // this draw's SDL calls go here too
  void record(RecordedFrame::Calls::Kind kind, RecordedFrame::Calls::Call call = {}) {
    call.kind = kind;
    recording->list.push_back(std::move(call));
  }

  // Textures belong to the renderer that made them, so the renderer has to outlive this object.
  // Fonts are closed before the font library is shut down.
  ~Impl() {
    for (auto& [p, e] : sprites)
      if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [size, font] : fonts) ttf->CloseFont(font);
    if (ttf_started) ttf->Quit();
  }

  // ---- submission ----
  void flush() {
    // Vertices can be left without indices, for instance after a fill amount of 0. They are
    // cleared here, though nothing is drawn.
    if (batch.indices.empty()) {
      batch.clear();
      return;
    }
    const MeshVertex* v = batch.vertices.data();
    // Copies the mesh instead of moving it, because the submission and the statistics below still
    // read the batch.
    if (recording) {
      RecordedFrame::Calls::Call call{};
      call.texture = batch_texture;
      call.vertices = batch.vertices;
      call.indices = batch.indices;
      record(RecordedFrame::Calls::Kind::Geometry, std::move(call));
    }
    if (submit)
      SDL_RenderGeometryRaw(renderer, batch_texture, &v->position.x, sizeof(MeshVertex),
                            reinterpret_cast<const SDL_Color*>(&v->color), sizeof(MeshVertex), &v->uv.x,
                            sizeof(MeshVertex), static_cast<int>(batch.vertices.size()), batch.indices.data(),
                            static_cast<int>(batch.indices.size()), sizeof(int));
    ++stats.batches;
    stats.triangles += static_cast<int>(batch.indices.size() / 3);
    // Sums the triangle areas by cross product, as a measure of how many pixels are written. A
    // 100x50 quad counts 2500 + 2500 = 5000; overlaps count again and clipping is not taken off.
    double area = 0;
    for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
      const Vec2 a = v[batch.indices[i]].position, b = v[batch.indices[i + 1]].position,
                 c = v[batch.indices[i + 2]].position;
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
    }
    stats.pixels += area;
    batch.clear();
  }
  // Makes the batch take `texture` under the clip given (none: the screen's area).
  Mesh& batch_for(SDL_Texture* texture, const SDL_Rect* clip_rect) {
    // The default clip is the screen's area, so drawing without a clip of its own still stays off
    // the bands.
    if (!clip_rect) clip_rect = &area_clip;
    const bool clip_changed = !clipped || clip_rect->x != clip.x || clip_rect->y != clip.y || clip_rect->w != clip.w ||
                              clip_rect->h != clip.h;
    // Work already batched belongs to the old texture and clip, so it is sent before either
    // changes. The flush empties the index list; a caller that wants the index where its triangles
    // start must read it after this call.
    if (texture != batch_texture || clip_changed) {
      flush();
      batch_texture = texture;
      if (clip_changed) {
        clipped = true;
        clip = *clip_rect;
        SDL_RenderSetClipRect(renderer, &clip);
        if (recording) {
          RecordedFrame::Calls::Call call{};
          call.clip = clip;
          record(RecordedFrame::Calls::Kind::Clip, std::move(call));
        }
      }
    }
    return batch;
  }

  // ---- assets ----
  SpriteEntry* entry_for(const AssetPtr<Sprite>& sprite) {
    if (!sprite) return nullptr;
    // Entries are found by address. Pointers to them stay valid while others are added, as an
    // unordered_map does not move its elements.
    SpriteEntry& e = sprites[sprite.get()];
    if (e.sprite.lock() != sprite) {  // new, or another sprite now lives at that address
      if (e.texture) SDL_DestroyTexture(e.texture);
      bakes->forget(sprite.get());
      e = SpriteEntry{};
      e.sprite = sprite;
      if (sprite->is_image()) {
        // The image library is opened for the first image sprite. Once an error text is set it is
        // not tried again.
        if (!image && image_error.empty()) image = sdl::image_library(image_error);
        // A failed load leaves a null texture in the entry. The entry stays in the cache, so the
        // file is not read again on every draw and the sprite is simply not drawn.
        e.texture = image ? image->LoadTexture(renderer, sprite->image_file.c_str()) : nullptr;
        e.image_failed = e.texture == nullptr;
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      } else {
        e.outlines = outline_sprite(*sprite);
      }
    }
    // Marks the entry as used in this frame, which keeps evict from dropping it.
    e.last_used = frame;
    return &e;
  }

  TTF_Font* font(int pixel_size) {
    if (!ttf_started) return nullptr;
    // One open font per pixel size; texts that shrink to fit may open several.
    auto it = fonts.find(pixel_size);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = ttf->OpenFont(font_file.c_str(), pixel_size);
    if (!f) {
      font_error = font_file.string() + ": " + SDL_GetError();
      ttf_started = false;  // one message, no retries every frame
      return nullptr;
    }
    fonts.emplace(pixel_size, f);
    return f;
  }

  // The text rasterised at `pixel_size`, wrapped at `wrap` pixels (0: no wrap); a block higher than
  // `max_height` is set smaller until it fits, so a label never spills out of its box.
  const TextEntry* text_block(std::string_view text, int pixel_size, int wrap, int max_height, int align) {
    if (text.empty() || pixel_size <= 0) return nullptr;
    const std::uint64_t key = hash_text(text, pixel_size, wrap, align);
    auto it = texts.find(key);
    if (it != texts.end() && it->second.text == text && it->second.pixel_size == pixel_size &&
        it->second.wrap == wrap && it->second.align == align) {
      it->second.last_used = frame;
      return &it->second;
    }
    const std::string visible = strip_tags(text);
    SDL_Surface* surface = nullptr;
    // Shrinks by a tenth in whole numbers until the block fits: 40, 36, 32, 28, 25 and so on to 6.
    // At 6 the block is taken even if it does not fit, and a request below 6 gives no text at all.
    for (int size = pixel_size; size >= 6; size = size * 9 / 10) {
      TTF_Font* f = font(size);
      if (!f) return nullptr;
      ttf->SetFontWrappedAlign(f, align);
      // Frees the block of the last, larger try before the next one replaces it.
      if (surface) SDL_FreeSurface(surface);
      surface = wrap > 0 ? ttf->RenderUTF8_Blended_Wrapped(f, visible.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(wrap))
                         : ttf->RenderUTF8_Blended(f, visible.c_str(), SDL_Color{255, 255, 255, 255});
      if (!surface) return nullptr;
      // A word wider than the box is not broken by the wrapper: the block is wider then, and shrinks too.
      const bool fits = (max_height <= 0 || surface->h <= max_height) && (wrap <= 0 || surface->w <= wrap + 1);
      if (fits || size <= 6) break;
    }
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    TextEntry entry;
    entry.text = std::string(text);
    entry.pixel_size = pixel_size;
    entry.wrap = wrap;
    entry.align = align;
    entry.texture = texture;
    // The size is copied now because the surface is freed below. It is the size of the fitted
    // block, which the callers use to place it.
    entry.width = surface->w;
    entry.height = surface->h;
    entry.last_used = frame;
    SDL_FreeSurface(surface);
    // Nothing is cached when the texture cannot be made, so the next draw tries again.
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++stats.texts_rendered;
    // The key was taken by a different text. The new block replaces it, and the old texture has to
    // be destroyed here.
    if (it != texts.end()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it->second = std::move(entry);
      return &it->second;
    }
    return &texts.emplace(key, std::move(entry)).first->second;
  }

  // Called by draw every 120 frames, after the last flush, so no batch still refers to a texture
  // destroyed here. A sprite last drawn in frame 100 is 600 frames old at 700 and goes at the next
  // check, frame 720. Sprites that no longer exist go at the first check.
  void evict() {
    for (auto it = sprites.begin(); it != sprites.end();) {
      if (frame - it->second.last_used > kEvictAfterFrames || it->second.sprite.expired()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        bakes->forget(it->first);
        it = sprites.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.last_used > kEvictAfterFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
    bakes->evict_unused(frame, kEvictAfterFrames);
  }

  // The bake to draw a vector sprite with, or nullptr for its triangles. Only a sprite drawn
  // opaque is baked: a translucent one blends each of its shapes over the ones beneath, which a
  // bake drawn at that alpha would not show.
  SpriteBake* bake_for(const AssetPtr<Sprite>& sprite, const std::vector<ShapeOutline>& outlines,
                       const Affine2& to_output, Color tint) {
    // Tested after the conversion to 8 bits, so an alpha slightly below 1 still counts as opaque
    // if it comes out as 255.
    if (!baking || to_rgba8(Color{}, tint).a != 255) return nullptr;
    SpriteBake* b = bakes->find(sprite.get(), to_output, frame);
    // Returns an existing bake at once. If there is none and a new one is not allowed now, the
    // null result makes the caller draw the triangles.
    if (b || !bakes->may_bake(sprite.get(), to_output, frame)) return b;
    flush();  // the bake draws on the renderer
    b = bakes->make(sprite.get(), outlines, to_output, frame);
    if (b) ++stats.bakes_made;
    clipped = false;  // set the clip again: the bake had a target of its own
    return b;
  }

  // Fills whole output pixels with a colour, replacing what is there.
  void fill_opaque(const SDL_Rect& r, Rgba8 c) {
    if (r.w <= 0 || r.h <= 0) return;
    const SDL_FRect f{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                      static_cast<float>(r.h)};
    if (submit) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
      SDL_RenderFillRectF(renderer, &f);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    if (recording) {
      using Kind = RecordedFrame::Calls::Kind;
      RecordedFrame::Calls::Call none{}, color{}, fill{}, blend{};
      none.blend = SDL_BLENDMODE_NONE;
      color.color = {c.r, c.g, c.b, 255};
      fill.fill = f;
      record(Kind::Blend, std::move(none));
      record(Kind::Color, std::move(color));
      record(Kind::FillRect, std::move(fill));
      // This call was left with its default blend mode, normal blending, so a replay ends in the
      // same state as the real draw.
      record(Kind::Blend, std::move(blend));
    }
  }

  // ---- drawing ----
  // A sprite mapped by `to_output` (sprite pixels -> output pixels), tinted. Returns the index in
  // the batch where its triangles start, for fills that cut them.
  // `split_cover`: the part of a bake that hides what is beneath may be drawn apart (the caller
  // does not cut the sprite's triangles afterwards).
  std::size_t draw_sprite(const AssetPtr<Sprite>& sprite, const Affine2& to_output, Color tint,
                          const SDL_Rect* clip_rect, bool split_cover = false) {
    SpriteEntry* e = entry_for(sprite);
    if (!e) return batch.indices.size();
    if (sprite->is_image()) {
      if (!e->texture) return batch.indices.size();
      Mesh& m = batch_for(e->texture, clip_rect);
      const std::size_t first = m.indices.size();
      // Bottom left, bottom right, top right, top left. Sprite pixels run down, so the bottom is
      // at size.y.
      const Vec2 corners[4] = {to_output.apply({0, sprite->size.y}), to_output.apply({sprite->size.x, sprite->size.y}),
                               to_output.apply({sprite->size.x, 0}), to_output.apply({0, 0})};
      append_quad(m, corners, to_rgba8(Color{}, tint));
      return first;
    }
    if (SpriteBake* b = bake_for(sprite, e->outlines, to_output, tint)) {
      ++stats.baked_sprites;
      return draw_bake(*b, to_output, tint, clip_rect, split_cover);
    }
    Mesh& m = batch_for(nullptr, clip_rect);
    const std::size_t first = m.indices.size();
    for (const ShapeOutline& o : e->outlines) append_outline(m, o, to_output, tint);
    return first;
  }

  void set_texture_blend(SDL_Texture* texture, SDL_BlendMode mode) {
    SDL_SetTextureBlendMode(texture, mode);
    if (recording) {
      RecordedFrame::Calls::Call call{};
      call.texture = texture;
      call.blend = mode;
      record(RecordedFrame::Calls::Kind::TextureBlend, std::move(call));
    }
  }

  // A bake drawn through `to_output`: on whole pixels each texel is one pixel, between them it is
  // filtered. A bake of its own then takes the nearest filter, the cheapest; a shared page stays
  // filtered, which gives the texels as they are on whole pixels too, and no bake on it switches
  // the filter of the others. Its covering part is drawn without blending when it may be split off.
  std::size_t draw_bake(SpriteBake& b, const Affine2& to_output, Color tint, const SDL_Rect* clip_rect,
                        bool split_cover) {
    Vec2 corners[4];
    const bool whole = b.corners(to_output, corners);
    // Nearest filtering is used just for a bake with its own texture that lies on whole pixels.
    const bool linear = b.page >= 0 || !whole;
    // When the filter has to change, triangles already batched with this texture must go out under
    // the old one.
    if (bakes->set_linear(b.texture, linear)) {
      flush();
      // SDL sets the filter at once: what it has queued with the texture is drawn first.
      if (submit) SDL_RenderFlush(renderer);
      SDL_SetTextureScaleMode(b.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    const Rgba8 color = to_rgba8(Color{}, tint);
    const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
    // The whole bake goes out as one blended quad unless it can be split: the caller allows it, it
    // lies on whole pixels, has a texture of its own and has a covering part. Splitting changes
    // the blend mode of the texture, which would also affect other bakes on a shared page.
    if (!split_cover || !whole || b.page >= 0 || b.cover.width <= 0 || b.cover.height <= 0) {
      Mesh& m = batch_for(b.texture, clip_rect);
      const std::size_t first = m.indices.size();
      append_quad(m, corners, color, b.uv({0, 0, w, h}));
      return first;
    }
    // Adds one rectangle of the bake, given in its own pixels. Empty ones are skipped, as a cover
    // that reaches an edge leaves no strip there.
    auto piece = [&](const Rect& r) {
      if (r.width <= 0 || r.height <= 0) return;
      Vec2 c[4];
      b.corners_of(r, to_output, c);
      append_quad(batch_for(b.texture, clip_rect), c, color, b.uv(r));
    };
    const Rect& k = b.cover;
    // The blend mode belongs to the texture, so batched triangles that use it must be sent before
    // the mode changes. The flush after the cover is needed for the same reason, before blending
    // returns.
    flush();
    set_texture_blend(b.texture, SDL_BLENDMODE_NONE);
    piece(k);
    flush();
    set_texture_blend(b.texture, static_cast<SDL_BlendMode>(b.blend));
    // From here on the batch holds only the border strips; the cover has been sent. That is why a
    // caller that cuts triangles afterwards must not ask for the split.
    const std::size_t first = batch.indices.size();
    // Four strips fill what the cover leaves, without overlap. For a 100x60 bake with cover (10,
    // 5, 80x50) they are two of 100x5 and two of 10x50: 2000 pixels, with the cover's 4000 the
    // full 6000.
    piece({0, 0, w, k.y});
    piece({0, k.y + k.height, w, h - (k.y + k.height)});
    piece({0, k.y, k.x, k.height});
    piece({k.x + k.width, k.y, w - (k.x + k.width), k.height});
    return first;
  }

  // The quad is an opaque bake that covers the whole screen: nothing drawn before it shows.
  bool covers_screen(const DrawQuad& q, const Affine2& to_output) {
    // Image sprites are not considered, since nothing here knows whether their pixels are opaque.
    if (!q.sprite || q.sprite->is_image() || to_rgba8(Color{}, q.color).a != 255) return false;
    const Vec2 bl = to_output.apply(q.corners[0]), br = to_output.apply(q.corners[1]),
               tl = to_output.apply(q.corners[3]);
    const Affine2 m = sprite_onto(*q.sprite, bl, br, tl);
    SpriteEntry* e = entry_for(q.sprite);
    // May make the bake now; draw_world's draw_sprite can then find it when it draws the same
    // quad.
    const SpriteBake* b = e ? bake_for(q.sprite, e->outlines, m, q.color) : nullptr;
    // Tests the covering part and not the whole bake, whose edges may let the background through.
    if (!b || b->cover.width <= 0 || b->cover.height <= 0) return false;
    Vec2 c[4];
    if (!b->corners_of(b->cover, m, c)) return false;
    // Takes the extremes of all four corners, because a flipped sprite puts them in another order.
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    // The small tolerance accepts a corner that float rounding puts just inside the screen's edge.
    return x0 <= static_cast<float>(area_clip.x) + 1e-3f && y0 <= static_cast<float>(area_clip.y) + 1e-3f &&
           x1 >= static_cast<float>(area_clip.x + area_clip.w) - 1e-3f &&
           y1 >= static_cast<float>(area_clip.y + area_clip.h) - 1e-3f;
  }

  // Draws every visible quad for each camera in list order, so later quads and later cameras lie
  // on top. Only the first camera paints a background; another fill would wipe out what the first
  // had drawn.
  void draw_world(World& world) {
    DrawList& list = draw_list(world);
    const Screen& screen = world.service<Screen>();
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    const Rect area = box.output_rect();
    bool filled = false;
    for (const CameraView& cam : list.cameras()) {
      const float vh = cam.orthographic_size * 2, vw = vh * cam.aspect;
      // A camera without height or width shows no quads, and the test avoids dividing by zero in
      // the matrix. It can still supply the background.
      const bool sees = vh > 0 && vw > 0;
      const float vx = cam.position.x - vw / 2, vy = cam.position.y - vh / 2;
      // World -> screen pixels (y down) -> output pixels.
      const Affine2 to_screen = sees ? Affine2{sw / vw, 0, 0, -sh / vh, -vx * sw / vw, sh + vy * sh / vh} : Affine2{};
      // Example: a 1080x1920 screen, orthographic size 5 and aspect 0.5625 give 192 pixels per
      // unit. With the camera at the origin, world (0,0) lands on screen pixel (540,960) and (1,1)
      // on (732,768). The letterbox then scales and shifts that.
      const Affine2 to_output = Affine2{box.scale, 0, 0, box.scale, box.offset.x, box.offset.y} * to_screen;
      auto visible = [&](const DrawQuad& q) {
        if (!q.sprite || q.color.a <= 0) return false;
        // Compares the bounding box of the mapped corners with the screen's area. A rotated quad
        // may pass without showing, but one that shows is not dropped.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vec2& c : q.corners) {
          const Vec2 p = to_output.apply(c);
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return !(x1 < area.x || y1 < area.y || x0 > area.x + area.width || y0 > area.y + area.height);
      };
      if (!filled) {
        // The first camera's background, unless the first thing it draws hides it anyway.
        flush();
        const auto& quads = list.quads();
        // Looks for the first quad this camera will draw; if it covers everything, the background
        // fill would be wasted.
        auto first = sees ? std::find_if(quads.begin(), quads.end(), visible) : quads.end();
        const bool hidden = first != quads.end() && covers_screen(*first, to_output);
        if (!hidden) fill_opaque(area_clip, to_rgba8(cam.background));
        filled = true;
      }
      if (!sees) continue;
      for (const DrawQuad& q : list.quads()) {
        if (!visible(q)) continue;
        const Vec2 bl = to_output.apply(q.corners[0]), br = to_output.apply(q.corners[1]),
                   tl = to_output.apply(q.corners[3]);
        // World quads are not cut afterwards, so a bake may draw its covering part apart, without
        // blending.
        draw_sprite(q.sprite, sprite_onto(*q.sprite, bl, br, tl), q.color, nullptr, true);
        ++stats.world_quads;
      }
    }
    if (!filled) fill_opaque(area_clip, Rgba8{0, 0, 0, 255});  // no camera: the screen is black
  }

  // Canvas space (reference pixels, y up, of a canvas scaled by `scale_factor`) -> output pixels.
  Affine2 canvas_to_output(float scale_factor, float screen_height) const {
    // The canvas starts at the bottom left, so y is negated and measured from the screen's lower
    // edge. With canvas scale 2, letterbox scale 0.5, no offset and a screen 1920 high, canvas y 0
    // lands on 960 and y 960 on 0.
    const float k = scale_factor * box.scale;
    return {k, 0, 0, -k, box.offset.x, box.offset.y + screen_height * box.scale};
  }

  // Cuts the triangles an image has just added, from index `first` to the end of the batch, down
  // to the filled part. It has to run before anything else is added or flushed, or `first` would
  // point at the wrong triangles.
  void fill_region(const Image& image, const Rect& r, const Affine2& local_to_output, std::size_t first) {
    const float amount = image.fill_amount_;
    if (amount >= 1) return;
    std::vector<Vec2>& piece = batch.scratch_offsets;  // reused: the mesh builders are done with it
    auto to_out = [&](Vec2 p) { return local_to_output.apply(p); };
    if (amount <= 0) {
      // Removes just the indices. The vertices stay unused in the batch until its next clear.
      batch.indices.resize(first);
      return;
    }
    switch (image.fill_method_) {
      case FillMethod::Horizontal:
      case FillMethod::Vertical: {
        const bool horizontal = image.fill_method_ == FillMethod::Horizontal;
        const bool from_end = image.fill_origin_ == 1;
        // Keeps one end of the rectangle. With x 0, width 200 and amount 0.25 the kept part is 0
        // to 50, or 150 to 200 when the fill starts from the end.
        Rect k = r;
        if (horizontal) {
          k.width = r.width * amount;
          if (from_end) k.x = r.x + r.width - k.width;
        } else {
          k.height = r.height * amount;
          if (from_end) k.y = r.y + r.height - k.height;
        }
        piece.assign({to_out({k.x, k.y}), to_out({k.x + k.width, k.y}), to_out({k.x + k.width, k.y + k.height}),
                      to_out({k.x, k.y + k.height})});
        clip_to_convex(batch, first, piece);
        return;
      }
      default: break;
    }
    // Radial fills: a wedge around the centre (Radial360), a corner (Radial90) or an edge's middle
    // (Radial180), cut into pieces of at most 90 degrees so that each is convex.
    constexpr float kPi = 3.14159265358979323846f;
    Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    float start = 0, sweep = 2 * kPi;
    // Keeps the origin within 0..3, the size of the tables below.
    const int origin = image.fill_origin_ & 3;
    if (image.fill_method_ == FillMethod::Radial360) {
      constexpr float starts[] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
      // Example: origin 2 starts at the top. Clockwise with amount 0.4 the sweep is 144 degrees,
      // cut by the loop below into a piece of 90 and one of 54.
      start = starts[origin];
    } else if (image.fill_method_ == FillMethod::Radial180) {
      sweep = kPi;
      const Vec2 mids[] = {{centre.x, r.y}, {r.x, centre.y}, {centre.x, r.y + r.height}, {r.x + r.width, centre.y}};
      constexpr float starts[] = {0, -kPi / 2, kPi, kPi / 2};
      centre = mids[origin];
      start = starts[origin];
    } else {
      sweep = kPi / 2;
      const Vec2 corners[] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
      constexpr float starts[] = {0, -kPi / 2, kPi, kPi / 2};
      centre = corners[origin];
      start = starts[origin];
    }
    // Clockwise on screen is clockwise in the y-up local plane too: angles decrease.
    const float dir = image.fill_clockwise_ ? -1.0f : 1.0f;
    const float total = sweep * amount;
    // Longer than any distance inside the rectangle, so the outer edges of a wedge never cut the
    // image: 200x100 gives 600, while its diagonal is about 224.
    const float reach = 2.0f * (r.width + r.height);
    // Each piece keeps its own copy of the shape's triangles.
    std::vector<int>& source = fill_source;
    source.assign(batch.indices.begin() + static_cast<std::ptrdiff_t>(first), batch.indices.end());
    batch.indices.resize(first);
    // The tolerance stops rounding from adding a last piece that is practically empty, such as a
    // third one for a half circle.
    for (float done = 0; done < total - 1e-5f; done += kPi / 2) {
      const float a0 = start + dir * done, a1 = start + dir * std::min(total, done + kPi / 2);
      const std::size_t at = batch.indices.size();
      // clip_to_convex cuts in place, so each piece starts from a new copy of the triangles; the
      // copies share the same vertices.
      batch.indices.insert(batch.indices.end(), source.begin(), source.end());
      // The wedge as a quad: the centre, a far point on each edge ray, and a point further out
      // between them that pushes the outer side away from the image.
      piece.assign({to_out(centre), to_out({centre.x + reach * std::cos(a0), centre.y + reach * std::sin(a0)}),
                    to_out({centre.x + reach * std::cos((a0 + a1) / 2) * 1.5f,
                            centre.y + reach * std::sin((a0 + a1) / 2) * 1.5f}),
                    to_out({centre.x + reach * std::cos(a1), centre.y + reach * std::sin(a1)})});
      clip_to_convex(batch, at, piece);
    }
  }

  void draw_image(const UiElement& e, const Affine2& to_output, const SDL_Rect* clip_rect) {
    const Image& image = *e.image;
    const float alpha = e.group_alpha;
    Color tint = image.color_;
    tint.a *= alpha;
    // Left out early, before a nearly invisible image loads or bakes its sprite.
    if (tint.a <= 0.002f) return;
    Rect r = e.frame.local_rect();
    const Affine2 local_to_output = to_output * e.frame.to_canvas;
    std::size_t first = 0;
    if (image.sprite_) {
      const Sprite& s = *image.sprite_;
      if (image.preserve_aspect_ && s.size.x > 0 && s.size.y > 0) {
        // The smaller ratio fits both ways. A 100x50 sprite in a 200x200 rectangle takes factor 2,
        // becomes 200x100 and sits 50 from the bottom.
        const float k = std::min(r.width / s.size.x, r.height / s.size.y);
        const Rect fitted{r.x + (r.width - s.size.x * k) / 2, r.y + (r.height - s.size.y * k) / 2, s.size.x * k,
                          s.size.y * k};
        r = fitted;
      }
      // Sprite pixels run down from the top left while local space runs up, hence the negative y
      // scale and the offset to the top edge.
      const Affine2 sprite_to_local{r.width / s.size.x, 0, 0, -r.height / s.size.y, r.x, r.y + r.height};
      // The split of a bake is not asked for, because a filled image cuts these triangles below.
      first = draw_sprite(image.sprite_, local_to_output * sprite_to_local, tint, clip_rect);
    } else {
      // No sprite: the rectangle in its colour. Crisp when it sits straight on the screen.
      ShapeOutline plain;
      plain.color = Color{};
      plain.points = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
      plain.triangles = {0, 1, 2, 0, 2, 3};
      plain.straight_rect = true;
      Mesh& m = batch_for(nullptr, clip_rect);
      first = m.indices.size();
      append_outline(m, plain, local_to_output, tint);
    }
    if (image.image_type_ == ImageType::Filled) fill_region(image, e.frame.local_rect(), local_to_output, first);
  }

  void draw_text(const UiElement& e, const Affine2& to_output, const SDL_Rect* clip_rect) {
    const Text& label = *e.text;
    Color tint = label.color_;
    tint.a *= e.group_alpha;
    if (tint.a <= 0.002f || label.text_.empty()) return;
    // Rasterised at the canvas's scale; the node's own scale and rotation move the finished block.
    const float k = e.frame.scale_factor * box.scale;
    const Rect r = e.frame.local_rect();
    // Example: font size 40 with canvas scale 1.5 and letterbox scale 0.5 gives k = 0.75 and a 30
    // pixel font.
    const int px = static_cast<int>(std::lround(static_cast<float>(label.font_size_) * k));
    // At least 1, because text_block reads 0 as no wrapping at all.
    const int wrap = std::max(1, static_cast<int>(std::floor(r.width * k)));
    // Allows the block 15 percent more than the box before it is shrunk: a height of 100 at k =
    // 0.75 allows 87 pixels.
    const int max_h = static_cast<int>(std::ceil(r.height * k * 1.15f));
    const Vec2 f = anchor_fraction(label.alignment_);
    const int align =
        f.x < 0.25f ? TTF_WRAPPED_ALIGN_LEFT : (f.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
    const TextEntry* t = text_block(label.text_, px, wrap, max_h, align);
    if (!t) return;
    // Back from output pixels to local units, so the node's own transform can be applied to the
    // corners.
    const float tw = static_cast<float>(t->width) / k, th = static_cast<float>(t->height) / k;
    // The alignment fractions share out the free space: a 120 wide block in a 200 wide box starts
    // 40 in when centred. Local y runs up, so a fraction of 0 puts the block at the bottom.
    Vec2 bl{r.x + (r.width - tw) * f.x, r.y + (r.height - th) * f.y};
    const Affine2 local_to_output = to_output * e.frame.to_canvas;
    Vec2 corners[4] = {local_to_output.apply(bl), local_to_output.apply({bl.x + tw, bl.y}),
                       local_to_output.apply({bl.x + tw, bl.y + th}), local_to_output.apply({bl.x, bl.y + th})};
    // True when the node adds no scale of its own, so one texel should fall on one pixel. The
    // inner fabs also lets a mirrored node through.
    if (axis_aligned(local_to_output) && std::fabs(std::fabs(local_to_output.a) - k) < 1e-3f * k) {
      // Unscaled and straight: whole pixels, so glyphs stay sharp.
      const Vec2 tl{std::round(corners[3].x), std::round(corners[3].y)};
      // Built from the texture's own size and not from the mapped corners, whose rounding could
      // stretch the block by a pixel.
      const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
      corners[0] = {tl.x, tl.y + h};
      corners[1] = {tl.x + w, tl.y + h};
      corners[2] = {tl.x + w, tl.y};
      corners[3] = tl;
    }
    Mesh& m = batch_for(t->texture, clip_rect);
    append_quad(m, corners, to_rgba8(Color{}, tint));
  }

  // Draws the collected elements in list order, so later ones lie on top. Each has its own canvas
  // scale, and so its own matrix.
  void draw_ui(World& world) {
    collect_ui(world, ui);
    const float sh = static_cast<float>(world.service<Screen>().height);
    for (const UiElement& e : ui) {
      const Affine2 to_output = canvas_to_output(e.frame.scale_factor, sh);
      SDL_Rect clip_rect{};
      if (e.clipped) {
        // Canvas y runs up, so the upper edge is y + height; a becomes the top left and b the
        // bottom right in the output.
        const Vec2 a = to_output.apply({e.clip.x, e.clip.y + e.clip.height});
        const Vec2 b = to_output.apply({e.clip.x + e.clip.width, e.clip.y});
        clip_rect = {static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                     static_cast<int>(std::ceil(b.x - a.x)), static_cast<int>(std::ceil(b.y - a.y))};
        // Keeps the element's clip inside the screen's area so nothing reaches the bands. An
        // element whose clip is then empty is skipped and not counted.
        if (!SDL_IntersectRect(&clip_rect, &area_clip, &clip_rect)) continue;
      }
      const SDL_Rect* cr = e.clipped ? &clip_rect : nullptr;
      if (e.image) draw_image(e, to_output, cr);
      else if (e.text) draw_text(e, to_output, cr);
      ++stats.ui_elements;
    }
  }

  // ---- the simulated services ----
  void fill_output_rect(Rect r, Color c, float radius = 0) {
    ShapeOutline& o = rect_scratch;  // its lists keep their memory from call to call
    o.color = c;
    if (radius <= 0) {
      const Vec2 corners[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
      static constexpr int kTriangles[] = {0, 1, 2, 0, 2, 3};
      o.points.assign(std::begin(corners), std::end(corners));
      o.triangles.assign(std::begin(kTriangles), std::end(kTriangles));
      o.straight_rect = true;
    } else {
      // Rounded corners are outlined through a temporary sprite, so the overlay uses the same
      // shape code as the game's vector sprites.
      Sprite s;
      s.size = {r.width, r.height};
      SpriteShape shape;
      shape.kind = SpriteShape::Kind::RoundedRect;
      shape.color = c;
      shape.rect = {0, 0, r.width, r.height};
      shape.radius = radius;
      s.shapes.push_back(shape);
      auto outlines = outline_sprite(s);
      if (outlines.empty()) return;
      o = std::move(outlines.front());
    }
    Mesh& m = batch_for(nullptr, nullptr);
    // A rounded outline is built from (0,0) and has to be moved into place; the plain rectangle
    // already holds output positions and must not be moved again.
    append_outline(m, o, Affine2{1, 0, 0, 1, radius > 0 ? r.x : 0, radius > 0 ? r.y : 0}, Color{});
  }

  // The size is in screen pixels and scaled here, while the centre is already in output pixels.
  // The minimum of 6 is the smallest size text_block will draw.
  void text_at(std::string_view text, float size_screen_px, Vec2 centre, Color color) {
    const int px = std::max(6, static_cast<int>(std::lround(size_screen_px * box.scale)));
    const TextEntry* t = text_block(text, px, 0, 0, TTF_WRAPPED_ALIGN_CENTER);
    if (!t) return;
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    const Vec2 tl{std::round(centre.x - w / 2), std::round(centre.y - h / 2)};
    const Vec2 corners[4] = {{tl.x, tl.y + h}, {tl.x + w, tl.y + h}, {tl.x + w, tl.y}, tl};
    append_quad(batch_for(t->texture, nullptr), corners, to_rgba8(color));
  }

  void draw_overlay(const AdOverlay& ads) {
    const Rect area = box.output_rect();
    const float s = box.scale;
    // The banner is hidden while a full-screen ad shows. Its rectangle is in screen pixels from
    // the top left, so it is only scaled and shifted, not flipped.
    if (ads.banner && ads.fullscreen.empty()) {
      const Rect b{box.offset.x + ads.banner_rect.x * s, box.offset.y + ads.banner_rect.y * s,
                   ads.banner_rect.width * s, ads.banner_rect.height * s};
      fill_output_rect(b, Color{0.93f, 0.93f, 0.95f, 1});
      fill_output_rect({b.x, b.y, b.width, std::max(1.0f, 2 * s)}, Color{0.7f, 0.7f, 0.75f, 1});
      text_at("Ad  \xC2\xB7  Simulated banner", ads.banner_rect.height * 0.3f, {b.x + b.width / 2, b.y + b.height / 2},
              Color{0.35f, 0.35f, 0.4f, 1});
    }
    if (ads.fullscreen.empty()) return;
    fill_output_rect(area, Color{0.08f, 0.09f, 0.13f, 0.97f});
    const float sw = box.screen.x;
    const Vec2 mid{area.x + area.width / 2, area.y + area.height / 2};
    const char* title = ads.fullscreen == "rewarded"   ? "Rewarded video"
                        : ads.fullscreen == "app_open" ? "Welcome back"
                                                       : "Advertisement";
    // A card in the middle, as ad creatives look.
    const Rect card{area.x + area.width * 0.1f, mid.y - area.height * 0.18f, area.width * 0.8f, area.height * 0.36f};
    fill_output_rect(card, Color{0.22f, 0.45f, 0.85f, 1}, 40 * s);
    text_at(title, sw * 0.075f, {mid.x, card.y + card.height * 0.35f}, Color{1, 1, 1, 1});
    text_at("Simulated ad", sw * 0.045f, {mid.x, card.y + card.height * 0.62f}, Color{0.85f, 0.9f, 1, 1});
    // Rounded up, so 0.2 seconds left still shows 1 and the close cross appears only when the time
    // is really over.
    const int left = static_cast<int>(std::ceil(std::max(0.0, ads.seconds_left)));
    // The close button in the corner; the countdown beside it until the ad may close.
    const float r = sw * 0.045f * s;
    const Vec2 c{area.x + area.width - r * 2.2f, area.y + r * 2.2f};
    // A square whose corner radius is half its side, which makes a circle; it stays faint while
    // the countdown runs.
    fill_output_rect({c.x - r, c.y - r, 2 * r, 2 * r}, Color{1, 1, 1, left > 0 ? 0.35f : 0.9f}, r);
    if (left > 0) {
      text_at(std::to_string(left), sw * 0.05f, c, Color{1, 1, 1, 1});
      const std::string note = "Closes in " + std::to_string(left) + " s";
      text_at(note, sw * 0.04f, {mid.x, area.y + area.height * 0.9f}, Color{0.8f, 0.82f, 0.9f, 1});
    } else {
      text_at("\xC3\x97", sw * 0.07f, c, Color{0.1f, 0.1f, 0.15f, 1});
    }
  }
};

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, const std::filesystem::path& font_file)
    : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->font_file = font_file;
  std::string library_error;
  // A missing font library does not stop the renderer: the reason is kept for font_error, and
  // text_block then returns nothing, so the frame is drawn without texts.
  impl_->ttf = sdl::font_library(library_error);
  if (!impl_->ttf) {
    impl_->font_error = "text cannot be drawn: " + library_error;
  } else if (impl_->ttf->Init() == 0) {
    impl_->ttf_started = true;
    // Fail at once, not mid-game, when the font is missing.
    std::error_code ec;
    if (font_file.empty() || !std::filesystem::exists(font_file, ec)) {
      impl_->font_error =
          font_file.empty() ? std::string("no font for the texts") : font_file.string() + ": no such font file";
      impl_->ttf_started = false;
      impl_->ttf->Quit();
    }
  } else {
    impl_->font_error = std::string("text cannot be drawn: ") + SDL_GetError();
  }
  // Normal blending is the standing state; fill_opaque returns to it after each fill.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  impl_->bakes = std::make_unique<SpriteBakes>(renderer);
}

FrameRenderer::~FrameRenderer() = default;

// Sets up the frame's letterbox and clip, draws the layers from back to front, and resets the
// shared state for the next draw. Statistics cover this draw alone.
void FrameRenderer::draw(World& world, const AdOverlay& overlay) {
  Impl& d = *impl_;
  ++d.frame;
  d.stats = {};
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(d.renderer, &ow, &oh);
  const Screen& screen = world.service<Screen>();
  d.box = Letterbox::fit({static_cast<float>(screen.width), static_cast<float>(screen.height)},
                         {static_cast<float>(ow), static_cast<float>(oh)});
  const Rect area = d.box.output_rect();
  // Whole output pixels the screen covers at least half of, so its edges stay crisp.
  d.area_clip = {static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                 static_cast<int>(std::lround(area.x + area.width)) - static_cast<int>(std::lround(area.x)),
                 static_cast<int>(std::lround(area.y + area.height)) - static_cast<int>(std::lround(area.y))};
  // The bands lie outside the screen's area, so no clip may be set while they are filled.
  SDL_RenderSetClipRect(d.renderer, nullptr);
  d.clipped = false;
  if (d.recording) d.record(RecordedFrame::Calls::Kind::NoClip);
  // Black bands where the screen does not reach; the screen's own pixels are all drawn over.
  const SDL_Rect& a = d.area_clip;
  const Rgba8 black{0, 0, 0, 255};
  // Top, bottom, left and right. A band that does not exist has no width or height and is skipped
  // by fill_opaque.
  d.fill_opaque({0, 0, ow, a.y}, black);
  d.fill_opaque({0, a.y + a.h, ow, oh - (a.y + a.h)}, black);
  d.fill_opaque({0, a.y, a.x, a.h}, black);
  d.fill_opaque({a.x + a.w, a.y, ow - (a.x + a.w), a.h}, black);
  d.draw_world(world);
  d.draw_ui(world);
  d.draw_overlay(overlay);
  // Sends the last batch, which no later change of texture or clip would push out.
  d.flush();
  SDL_RenderSetClipRect(d.renderer, nullptr);
  if (d.recording) d.record(RecordedFrame::Calls::Kind::NoClip);
  // A recording covers one draw. Letting go of the pointer here means later draws do not write to
  // an object that may be gone.
  d.recording = nullptr;
  d.clipped = false;
  d.batch_texture = nullptr;
  if (d.frame % 120 == 0) d.evict();
}

const Letterbox& FrameRenderer::letterbox() const { return impl_->box; }
const FrameStats& FrameRenderer::stats() const { return impl_->stats; }
const std::string& FrameRenderer::font_error() const { return impl_->font_error; }
void FrameRenderer::set_submit(bool submit) { impl_->submit = submit; }
void FrameRenderer::set_sprite_baking(bool on) { impl_->baking = on; }
bool FrameRenderer::can_bake_sprites() const { return impl_->bakes->available(); }
std::int64_t FrameRenderer::baked_texels() const { return impl_->bakes->texels(); }
// Empties the recording and keeps a plain pointer to its call list, so `out` has to exist until
// the next draw has finished.
void FrameRenderer::record_next_draw(RecordedFrame& out) {
  out.calls_->list.clear();
  out.calls_->renderer = impl_->renderer;
  impl_->recording = out.calls_.get();
}

}  // namespace eng
