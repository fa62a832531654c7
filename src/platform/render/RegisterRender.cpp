/*
 * Ties the render types to the data layer: one call gives Resources a loader for sprite files and
 * gives Registry the field names through which component members are set. The strings are the
 * names on the data side, so they can differ from the member names they map to.
 */
#include "platform/render/RegisterRender.h"

#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/RendererFields.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"

namespace eng {

void register_render(Resources& resources, Registry& registry) {
  resources.register_kind(
      std::string(Sprite::kAssetKind), {".json", ".png"},
      [](Resources&, const std::filesystem::path& file, std::string_view path,
         LoadError& error) -> std::shared_ptr<Asset> {
        // On failure the sprite is null and `error` tells why, so the path is recorded only on a
        // loaded sprite.
        auto sprite = load_sprite_file(file, error);
        if (sprite) sprite->path = std::string(path);
        return sprite;
      },
      "Sprites");
  auto sprite_renderer = registry.add<SpriteRenderer>("SpriteRenderer");
  sprite_renderer.field("sprite", &SpriteRenderer::sprite_)
      .field("color", &SpriteRenderer::color_)
      .field("flipX", &SpriteRenderer::flip_x_)
      .field("flipY", &SpriteRenderer::flip_y_);
  // The sorting members belong to the Renderer base, so the shared helper adds them under the same
  // two names for any renderer type.
  add_renderer_fields(sprite_renderer);
  // SortingGroup derives from Component, not Renderer, so it registers its own sorting members
  // here.
  registry.add<SortingGroup>("SortingGroup")
      .field("sortingLayer", &SortingGroup::sorting_layer_)
      .field("sortingOrder", &SortingGroup::sorting_order_);
  registry.add<Camera>("Camera")
      .field("orthographicSize", &Camera::orthographic_size_)
      .field("depth", &Camera::depth_)
      .field("backgroundColor", &Camera::background_color_);
}

}  // namespace eng
