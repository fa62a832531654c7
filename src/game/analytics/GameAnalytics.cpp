#include "game/analytics/GameAnalytics.h"

#include <string>

#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace {

void SendToAttribution(const char* event, eng::AttributionParams params) {
  if (eng::ServiceHub* hub = detail::Services()) hub->attribution().log_event(event, params);
}

// Without a game manager there is no level in progress to name, so nothing is sent.
void SendLevelEvent(const char* event) {
  if (const GameFacts* game = detail::Game())
    SendToAttribution(event, {{GameAnalytics::AF_PARAM_LEVEL_ID, std::to_string(game->GetCurrentLevelId())}});
}

bool FirebaseAppIsReady() {
  const GameFacts* game = detail::Game();
  return game && game->GetFirebaseAppIsReady();
}

}  // namespace

void GameAnalytics::LogCompleteLevelToAF(int levelId) {
  SendToAttribution(AF_EVENT_LEVEL_COMPLETE, {{AF_PARAM_LEVEL_ID, std::to_string(levelId)}});
}

void GameAnalytics::LogOptionChoosingToAF(int stageIndex, bool isSuccess) {
  SendToAttribution(AF_EVENT_OPTION_CHOOSING, {{AF_PARAM_STAGE_INDEX, std::to_string(stageIndex)},
                                               {AF_PARAM_SUCCESS, isSuccess ? "1" : "0"},
                                               {AF_PARAM_FAILURE, isSuccess ? "0" : "1"}});
}

void GameAnalytics::SendStageCompletionToAF(int stageIndex) {
  SendToAttribution(AF_EVENT_STAGE_COMPLETION, {{AF_PARAM_STAGE_INDEX, std::to_string(stageIndex)}});
}

void GameAnalytics::SendFailPopupShowToAppsFlyer() { SendLevelEvent(AF_EVENT_FAIL_POPUP_SHOWING); }
void GameAnalytics::SendRewaredApiCalledToAppsFlyer() { SendLevelEvent(AF_EVENT_REWARDED_API_CALLED); }
void GameAnalytics::SendIntersApiCalledToAppsFlyer() { SendLevelEvent(AF_EVENT_INTERS_API_CALLED); }
void GameAnalytics::SendIntersAdEligibleToAppsFlyer() { SendLevelEvent(AF_EVENT_INTERS_AD_ELIGIBLE); }
void GameAnalytics::SendIntersAdDisplayedToAppsFlyer() { SendLevelEvent(AF_EVENT_INTERS_AD_DISPLAYED); }
void GameAnalytics::SendRewaredAdNeededToAppsFlyer() { SendLevelEvent(AF_EVENT_REWARDED_AD_NEEDED); }
void GameAnalytics::SendRewaredAdAvailableToAppsFlyer() { SendLevelEvent(AF_EVENT_REWARDED_AD_AVAILABLE); }
void GameAnalytics::SendRewaredAdDisplayedToAppsFlyer() { SendLevelEvent(AF_EVENT_REWARDED_AD_DISPLAYED); }

void GameAnalytics::LogStageCompletion(int stageIndex) {
  if (!FirebaseAppIsReady()) return;
  if (eng::ServiceHub* hub = detail::Services())
    hub->analytics().log_event(EVENT_STAGE_COMPLETION, {{PARAM_STAGE_INDEX, eng::Value(stageIndex)}});
}

void GameAnalytics::SetUPLastStage(int stageIndex) {
  if (!FirebaseAppIsReady()) return;
  if (eng::ServiceHub* hub = detail::Services())
    hub->analytics().set_user_property(USER_PROPERTY_LASTSTAGE, std::to_string(stageIndex));
}

}  // namespace Quorvel::Analytics
