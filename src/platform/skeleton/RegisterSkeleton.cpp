/*
 * Teaches the resource loader to turn a .json file into shared skeleton data, and the registry to
 * fill the authored fields of a SkeletonAnimation. Loading runs in stages (read the file, parse
 * the JSON, build the data), and the first stage that fails writes its reason into the error and
 * yields null.
 */
#include "platform/skeleton/RegisterSkeleton.h"

#include <fstream>
#include <sstream>

#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/RendererFields.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace eng {

void register_skeleton(Resources& resources, Registry& registry) {
  resources.register_kind(
      std::string(SkeletonData::kAssetKind), {".json"},
      [](Resources& res, const std::filesystem::path& file, std::string_view,
         LoadError& error) -> std::shared_ptr<Asset> {
        std::ifstream in(file, std::ios::binary);
        if (!in) return error.message = "cannot read the file", nullptr;
        std::stringstream text;
        text << in.rdbuf();
        JsonError json_error;
        auto json = parse_json(text.str(), &json_error);
        if (!json) return error.message = "invalid JSON: " + json_error.message, nullptr;
        // Part sprites load through the same Resources. An asset that is not a Sprite casts to
        // null and so counts as missing.
        SpriteLookup sprites = [&res](std::string_view path, LoadError& sprite_error) {
          return std::dynamic_pointer_cast<const Sprite>(res.load(Sprite::kAssetKind, path, sprite_error));
        };
        std::vector<LoadError> warnings;
        // Warnings gathered before a failure are reported as well, since the loop runs even when
        // data is null.
        auto data = read_skeleton_json(*json, sprites, error, &warnings);
        // A missing part sprite leaves the skeleton usable; it is still a content problem.
        for (const auto& w : warnings) res.report(w);
        return data;
      },
      "skeletons");
  auto type = registry.add<SkeletonAnimation>("SkeletonAnimation");
  type.field("skeletonData", &SkeletonAnimation::skeleton_data_)
      .field("initialSkinName", &SkeletonAnimation::initial_skin_name_)
      .field("animationName", &SkeletonAnimation::animation_name_)
      .field("loop", &SkeletonAnimation::loop_)
      .field("timeScale", &SkeletonAnimation::time_scale_);
  add_renderer_fields(type);
}

}  // namespace eng
