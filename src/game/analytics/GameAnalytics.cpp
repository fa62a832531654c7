/*
 * Sends the game's events along two paths. Attribution events need only the services, while the
 * stage reports to analytics also need the ready flag held by the game manager and are dropped,
 * not queued, while it is false. The ad-funnel and fail-popup events look up the current level
 * themselves; the other methods report the level or stage they are given. Without services nothing
 * is sent.
 */
#include "game/analytics/GameAnalytics.h"

#include <string>

#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace {

// The hub is looked up for each event and not kept, so events start flowing as soon as services
// are bound.
void SendToAttribution(eng::World& world, const char* event, eng::AttributionParams params) {
  if (eng::ServiceHub* hub = detail::Services(world)) hub->attribution().log_event(event, params);
}

// Without a game manager there is no level in progress to name, so nothing is sent.
void SendLevelEvent(eng::World& world, const char* event) {
  if (const GameFacts* game = detail::Game(world))
    SendToAttribution(world, event, {{GameAnalytics::AF_PARAM_LEVEL_ID, std::to_string(game->GetCurrentLevelId())}});
}

// A missing game manager counts as not ready.
bool FirebaseAppIsReady(eng::World& world) {
  const GameFacts* game = detail::Game(world);
  return game && game->GetFirebaseAppIsReady();
}

}  // namespace

// The number goes out as given, so the caller must use the same 1-based numbering as the events
// that read the level from the game manager.
void GameAnalytics::LogCompleteLevelToAF(eng::World& world, int levelId) {
  SendToAttribution(world, AF_EVENT_LEVEL_COMPLETE, {{AF_PARAM_LEVEL_ID, std::to_string(levelId)}});
}

// Both outcome parameters are sent, and exactly one is "1": a failed choice gives success "0" and
// failure "1".
void GameAnalytics::LogOptionChoosingToAF(eng::World& world, int stageIndex, bool isSuccess) {
  SendToAttribution(world, AF_EVENT_OPTION_CHOOSING,
                    {{AF_PARAM_STAGE_INDEX, std::to_string(stageIndex)},
                     {AF_PARAM_SUCCESS, isSuccess ? "1" : "0"},
                     {AF_PARAM_FAILURE, isSuccess ? "0" : "1"}});
}

void GameAnalytics::SendStageCompletionToAF(eng::World& world, int stageIndex) {
  SendToAttribution(world, AF_EVENT_STAGE_COMPLETION, {{AF_PARAM_STAGE_INDEX, std::to_string(stageIndex)}});
}

void GameAnalytics::SendFailPopupShowToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_FAIL_POPUP_SHOWING);
}
void GameAnalytics::SendRewaredApiCalledToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_REWARDED_API_CALLED);
}
void GameAnalytics::SendIntersApiCalledToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_INTERS_API_CALLED);
}
void GameAnalytics::SendIntersAdEligibleToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_INTERS_AD_ELIGIBLE);
}
void GameAnalytics::SendIntersAdDisplayedToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_INTERS_AD_DISPLAYED);
}
void GameAnalytics::SendRewaredAdNeededToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_REWARDED_AD_NEEDED);
}
void GameAnalytics::SendRewaredAdAvailableToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_REWARDED_AD_AVAILABLE);
}
void GameAnalytics::SendRewaredAdDisplayedToAppsFlyer(eng::World& world) {
  SendLevelEvent(world, AF_EVENT_REWARDED_AD_DISPLAYED);
}

// The stage index travels as a number here, but as text in the attribution event for the same
// step.
void GameAnalytics::LogStageCompletion(eng::World& world, int stageIndex) {
  if (!FirebaseAppIsReady(world)) return;
  if (eng::ServiceHub* hub = detail::Services(world))
    hub->analytics().log_event(EVENT_STAGE_COMPLETION, {{PARAM_STAGE_INDEX, eng::Value(stageIndex)}});
}

// This sets a property of the user, so a later stage replaces the earlier one instead of adding an
// event.
void GameAnalytics::SetUPLastStage(eng::World& world, int stageIndex) {
  if (!FirebaseAppIsReady(world)) return;
  if (eng::ServiceHub* hub = detail::Services(world))
    hub->analytics().set_user_property(USER_PROPERTY_LASTSTAGE, std::to_string(stageIndex));
}

}  // namespace Quorvel::Analytics
