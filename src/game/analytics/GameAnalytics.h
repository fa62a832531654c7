// The game's own events: progress and ad-funnel events to the attribution service, and two
// stage reports to the analytics service once it is ready.
#pragma once

namespace eng {
class World;
}  // namespace eng

namespace Quorvel::Analytics {

// Holds no state: each call finds its services and level through the World it is given, so several
// Worlds can run side by side.
class GameAnalytics {
 public:
  GameAnalytics() = delete;

  // These strings are what the receiving service sees, so changing one starts a new event there
  // and splits it from the data already collected. The AF_ names go to attribution, the rest to
  // analytics.
  static constexpr const char* AF_EVENT_INTERS_AD_ELIGIBLE = "af_inters_ad_eligible";
  static constexpr const char* AF_EVENT_INTERS_API_CALLED = "af_inters_api_called";
  static constexpr const char* AF_EVENT_INTERS_AD_DISPLAYED = "af_inters_ad_displayed";
  static constexpr const char* AF_EVENT_REWARDED_AD_NEEDED = "af_rewarded_ad_needed";
  static constexpr const char* AF_EVENT_REWARDED_AD_AVAILABLE = "af_rewarded_ad_available";
  static constexpr const char* AF_EVENT_REWARDED_API_CALLED = "af_rewarded_api_called";
  static constexpr const char* AF_EVENT_REWARDED_AD_DISPLAYED = "af_rewarded_ad_displayed";
  static constexpr const char* AF_EVENT_LEVEL_COMPLETE = "af_completed_level";
  static constexpr const char* AF_EVENT_OPTION_CHOOSING = "af_option_choosing";
  static constexpr const char* AF_EVENT_STAGE_COMPLETION = "af_stage_completion";
  static constexpr const char* AF_EVENT_FAIL_POPUP_SHOWING = "af_fail_popup";
  // Ad-funnel and level events carry the level, stage and option events the stage.
  static constexpr const char* AF_PARAM_LEVEL_ID = "level_id";
  static constexpr const char* AF_PARAM_STAGE_INDEX = "stage_index";
  static constexpr const char* AF_PARAM_SUCCESS = "success";
  static constexpr const char* AF_PARAM_FAILURE = "failure";
  static constexpr const char* EVENT_STAGE_COMPLETION = "stage_completion";
  // Spelled differently from the attribution key "stage_index"; the two are not interchangeable.
  static constexpr const char* PARAM_STAGE_INDEX = "StageIndex";
  static constexpr const char* USER_PROPERTY_LASTSTAGE = "LastStage";

  static void LogCompleteLevelToAF(eng::World& world, int levelId);
  static void LogOptionChoosingToAF(eng::World& world, int stageIndex, bool isSuccess);
  // Does not wait for the ready flag, unlike LogStageCompletion for the same stage.
  static void SendStageCompletionToAF(eng::World& world, int stageIndex);
  // From here to the last ad event, the level comes from the game manager, and without one nothing
  // is sent.
  static void SendFailPopupShowToAppsFlyer(eng::World& world);
  static void SendRewaredApiCalledToAppsFlyer(eng::World& world);
  static void SendIntersApiCalledToAppsFlyer(eng::World& world);
  static void SendIntersAdEligibleToAppsFlyer(eng::World& world);
  static void SendIntersAdDisplayedToAppsFlyer(eng::World& world);
  static void SendRewaredAdNeededToAppsFlyer(eng::World& world);
  static void SendRewaredAdAvailableToAppsFlyer(eng::World& world);
  static void SendRewaredAdDisplayedToAppsFlyer(eng::World& world);
  // A call made before the ready flag is set is lost, and nothing repeats it later.
  static void LogStageCompletion(eng::World& world, int stageIndex);
  static void SetUPLastStage(eng::World& world, int stageIndex);
};

}  // namespace Quorvel::Analytics
