#include "game/foundation/Utils.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/GameContext.h"
#include "game/foundation/LevelPaths.h"
#include "game/foundation/ObjTag.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace Quorvel::Dravik {

float Utils::Round(float value, int digits) {
  const float scale = std::pow(10.0f, static_cast<float>(digits));
  const float v = value * scale;
  const float whole = std::trunc(v);
  const float frac = v - whole;
  float r;
  if (frac == 0.5f || frac == -0.5f) {
    // Halfway: the even neighbour.
    const float away = whole + (frac > 0 ? 1.0f : -1.0f);
    r = std::fmod(whole, 2.0f) == 0.0f ? whole : away;
  } else {
    r = v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
  }
  return r / scale;
}

eng::Camera* Utils::FindMainCamera(const eng::World& world) {
  for (std::size_t i = 0; i < world.root_count(); ++i)
    for (eng::Camera* camera : world.root(i)->get_components_in_children<eng::Camera>())
      if (camera->node().tag() == ObjTag::MainCamera) return camera;
  return nullptr;
}

float Utils::GetCurrentScreenAspect(eng::World& world) {
  if (const eng::Camera* camera = FindMainCamera(world)) return Round(camera->aspect(), 2);
  // No main camera yet: every camera draws to the screen, so its aspect is the screen's.
  return Round(world.service<eng::Screen>().aspect(), 2);
}

float Utils::CalculateOrthographicSize(float screenAspect, float ppu) {
  const float byWidth = static_cast<float>(MAX_BACKGROUND_WIDTH) / (2.0f * ppu * screenAspect);
  const float byHeight = static_cast<float>(MAX_BACKGROUND_HEIGHT) / (2.0f * ppu);
  return std::min(byWidth, byHeight);
}

float Utils::BannerOptionsGapYForAspect(float aspect) {
  if (aspect <= ASPECT_RATIO_LONG_DEVICE) return CHOOSE_STAGE_OPTION_GAP_Y_SUPER_LONG;
  if (aspect < ASPECT_RATIO_FULL_HD) return CHOOSE_STAGE_OPTION_GAP_Y_LONG;
  if (aspect == ASPECT_RATIO_FULL_HD) return CHOOSE_STAGE_OPTION_GAP_Y_HD;
  return CHOOSE_STAGE_OPTION_GAP_Y_BOLD;
}

float Utils::GetBannerOptionsGapY(eng::World& world) {
  return BannerOptionsGapYForAspect(GetCurrentScreenAspect(world));
}

std::optional<std::string> Utils::LevelResourcePath(eng::World& world, int levelId) {
  // Without a configuration there is no level list, so no level.
  const LevelPaths* paths = LevelPaths::current(world);
  return paths ? paths->LevelResourcePath(levelId) : std::nullopt;
}

void Utils::PrefetchLevelResource(eng::World& world, int levelId) {
  eng::Resources* resources = GameContext::Of(world).resources;
  if (!resources) return;
  if (const auto path = LevelResourcePath(world, levelId)) resources->prefetch_prefab(*path);
}

eng::AssetPtr<eng::Prefab> Utils::LoadLevelResource(eng::World& world, int levelId) {
  eng::Resources* resources = GameContext::Of(world).resources;
  if (!resources) return nullptr;
  const auto path = LevelResourcePath(world, levelId);
  // A level past the last one is an expected answer ("coming soon"), not a problem to report.
  if (!path || !resources->exists(eng::Prefab::kAssetKind, *path)) return nullptr;
  // A level that is there but cannot start fails the run (the loader has said why).
  auto cannot_start = [&world] {
    world.mark_failed();
    return nullptr;
  };
  auto prefab = resources->load<eng::Prefab>(*path);
  if (!prefab) return cannot_start();
  // A level resource's root carries the level component.
  const eng::Value* components = prefab->root.find("components");
  if (components && components->is_array())
    for (const eng::Value& c : components->as_array())
      if (const eng::Value* type = c.find("type"); type && type->is_string() && type->as_string() == "LevelController")
        return prefab;
  resources->report(eng::LoadError{prefab->file, "/components", "a level's root needs a LevelController"});
  return cannot_start();
}

}  // namespace Quorvel::Dravik
