/*
 * Replaces GamePlayController operations with versions that write a line of text to a shared log
 * instead of playing anything. The same record holds the answers to give back, so a test sets
 * those first and reads the calls afterwards.
 */
#include "GameplayDouble.h"

#include "game/gameplay/GamePlayController.h"
#include "platform/data/Resources.h"

namespace ui_test {

GameplayCalls& Gameplay() {
  // One record for the whole process: calls and answers carry over from test to test until Clear()
  // is used.
  static GameplayCalls calls;
  return calls;
}

}  // namespace ui_test

#if UI_GAMEPLAY_DOUBLE
namespace Quorvel::Dravik {

using ui_test::Gameplay;

bool GamePlayController::SelectLevel(int levelId) {
  Gameplay().calls.push_back("SelectLevel " + std::to_string(levelId));
  // The call is logged even when the answer is a refusal.
  return Gameplay().selectSucceeds;
}
void GamePlayController::StartLevelWithResource(const eng::AssetPtr<eng::Prefab>& levelResource, int levelId) {
  // A null resource is logged as "-", for example "StartLevelWithResource - 3".
  Gameplay().calls.push_back("StartLevelWithResource " + (levelResource ? levelResource->path : std::string("-")) + " " +
                             std::to_string(levelId));
}
void GamePlayController::StartPlayCurrentLevel() { Gameplay().calls.push_back("StartPlayCurrentLevel"); }
void GamePlayController::StartPlayStoryAction() { Gameplay().calls.push_back("StartPlayStoryAction"); }
void GamePlayController::RestartCurrentLevel() { Gameplay().calls.push_back("RestartCurrentLevel"); }
void GamePlayController::ReloadCurrentLevel() { Gameplay().calls.push_back("ReloadCurrentLevel"); }
bool GamePlayController::IsIntersAdsEligible(Navigation navigation) {
  // Leaves no entry in the log, and any navigation other than NoWhere gets false whatever
  // intersEligible says.
  return navigation == Navigation::NoWhere && Gameplay().intersEligible;
}
void GamePlayController::ShowInterstitialAds() { Gameplay().calls.push_back("ShowInterstitialAds"); }

}  // namespace Quorvel::Dravik
#endif
