// Layout constants of the portrait reference design (1080 x 2280) and the helpers that adapt it to
// the real screen, the level resource loader, list helpers, the rewarded-ad check and the test flags.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/compat/Ranges.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"

#include "game/foundation/GameContext.h"
#include "platform/services/Device.h"

namespace eng {
class Camera;
class World;
struct Prefab;
}  // namespace eng

namespace Quorvel::Dravik {

namespace detail {

template <class T>
concept HasDestroyPending = requires(const T& t) {
  t.is_destroy_pending();
};

// Whether an element of a sequence counts as present: set, and for engine objects not destroyed.
template <class T>
[[nodiscard]] bool IsPresent(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) return false;
    if constexpr (HasDestroyPending<std::remove_pointer_t<T>>) {
      if (value->is_destroy_pending()) return false;
    }
    // A component whose node is being destroyed goes with it.
    if constexpr (requires { value->node().is_destroy_pending(); }) return !value->node().is_destroy_pending();
    return true;
  } else if constexpr (requires {
                         value.get();
                         static_cast<bool>(value);
                       }) {
    // Ref, shared_ptr, unique_ptr: a Ref is empty once its object is gone.
    if (!value) return false;
    if constexpr (requires { value.get()->is_destroy_pending(); }) return !value.get()->is_destroy_pending();
    return true;
  } else if constexpr (requires { value.has_value(); }) {
    return value.has_value();
  } else {
    return true;
  }
}

}  // namespace detail

class Utils {
 public:
  Utils() = delete;

  static constexpr float ASPECT_RATIO_FULL_HD = 0.56f;     // a 9:16 screen, to two decimals
  static constexpr float ASPECT_RATIO_LONG_DEVICE = 0.5f;  // at or below: a very long screen
  static constexpr float MIN_SUPPORT_RATIO = 0.47368422f;  // 1080 / 2280, the reference design
  static constexpr int MAX_BACKGROUND_WIDTH = 1080;
  static constexpr int MAX_BACKGROUND_HEIGHT = 2280;
  static constexpr float CHOOSE_STAGE_OPTION_POS_Y = 180.0f;
  static constexpr float START_TEXT_POS_Y = 300.0f;
  static constexpr float CHOOSE_STAGE_OPTION_GAP_Y_BOLD = 20.0f;
  static constexpr float CHOOSE_STAGE_OPTION_GAP_Y_HD = 30.0f;
  static constexpr float CHOOSE_STAGE_OPTION_GAP_Y_LONG = 50.0f;
  static constexpr float CHOOSE_STAGE_OPTION_GAP_Y_SUPER_LONG = 80.0f;
  static constexpr int STORY_STAGE_ID = 99;
  static constexpr float LOADING_TIME = 2.8f;
  static constexpr float CHOOSE_OPTION_SMALL_COEFFICIENT = 0.92f;
  static constexpr float CHOOSE_OPTION_BIG_COEFFICIENT = 1.07f;

  // Test-build switches of the play-through recorder and the clip timer; false at start.
  static inline InContext<&GameContext::IsTestAutoRun> IsTestAutoRun;
  static inline InContext<&GameContext::IsTestTimer> IsTestTimer;
  static inline InContext<&GameContext::IsTestRepeat> IsTestRepeat;
  static inline InContext<&GameContext::IsTestRepeatStoryIntro> IsTestRepeatStoryIntro;

  // The main camera's aspect (width / height) to two decimals.
  [[nodiscard]] static float GetCurrentScreenAspect(eng::World& world);
  // The camera tagged as the main camera, or nullptr.
  [[nodiscard]] static eng::Camera* FindMainCamera(const eng::World& world);
  // `value` to `digits` decimals in single precision, halves to even.
  [[nodiscard]] static float Round(float value, int digits);
  // The orthographic half-height that keeps the view inside the reference design.
  [[nodiscard]] static float CalculateOrthographicSize(float screenAspect, float ppu);
  // Reference pixels kept between a banner ad and the option panel, for the current screen.
  [[nodiscard]] static float GetBannerOptionsGapY(eng::World& world);
  // The same gap for a given (already rounded) aspect.
  [[nodiscard]] static float BannerOptionsGapYForAspect(float aspect);

  // The resource path of level `levelId` (0-based), as the World's configuration says (LevelPaths);
  // nothing for a missing entry or when the World has no configuration.
  [[nodiscard]] static std::optional<std::string> LevelResourcePath(eng::World& world, int levelId);
  // The level resource of level `levelId`, or nullptr when there is none or it is not a level.
  // Starts parsing that level's resource on another thread, so that loading it later (the next
  // level, when this one is won) costs its frame nothing; a level past the last one is no problem.
  static void PrefetchLevelResource(eng::World& world, int levelId);
  [[nodiscard]] static eng::AssetPtr<eng::Prefab> LoadLevelResource(eng::World& world, int levelId);

  // Reorders a list at random so that every element leaves its place (each i swaps with some j < i),
  // drawing from the World's seeded random (World::random) so that a run replays.
  template <class List>
  static void Shuffle(List& list, eng::Random& random) {
    using std::swap;
    for (int i = static_cast<int>(std::size(list)) - 1; i >= 1; --i) {
      const int j = random.range_int(0, i);
      swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
  }

  // A lazy view of `sequence` without its empty elements (null pointers, expired or destroyed
  // engine objects, empty optionals).
  template <class Sequence>
  [[nodiscard]] static auto NoNulls(Sequence& sequence) {
    return eng::compat::filter(sequence, [](const auto& e) { return detail::IsPresent(e); });
  }

  // A rewarded ad can be shown now: the device is online and the ad manager has a rewarded video.
  [[nodiscard]] static bool RewardedAdsAvailable(eng::World& world);
  // The same rule for given facts: `isRewardedVideoAvailable` (the ad manager's answer) is not asked
  // when the device is offline.
  template <class Ask>
  [[nodiscard]] static bool RewardedAdsAvailable(eng::NetworkReachability reachability,
                                                 Ask&& isRewardedVideoAvailable) {
    if (reachability == eng::NetworkReachability::NotReachable) return false;
    return static_cast<bool>(isRewardedVideoAvailable());
  }
};

}  // namespace Quorvel::Dravik
