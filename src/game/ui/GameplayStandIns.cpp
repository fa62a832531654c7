// The screens call into the gameplay classes, whose implementation is built on its own branch. Until
// each of those source files is in the tree, the definitions below let the game link: they do nothing
// and are weak, so a real definition always wins. Each block compiles away once its file exists, and
// this file can then be deleted.
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/ProgressBarItem.h"

#define DRAVIK_STAND_IN [[gnu::weak]]

namespace Quorvel::Dravik {

#if !__has_include("game/gameplay/GamePlayController.cpp")
DRAVIK_STAND_IN bool GamePlayController::SelectLevel(int) { return false; }
DRAVIK_STAND_IN void GamePlayController::StartLevelWithResource(const eng::AssetPtr<eng::Prefab>&, int) {}
DRAVIK_STAND_IN void GamePlayController::StartPlayCurrentLevel() {}
DRAVIK_STAND_IN void GamePlayController::StartPlayStoryAction() {}
DRAVIK_STAND_IN void GamePlayController::RestartCurrentLevel() {}
DRAVIK_STAND_IN void GamePlayController::ReloadCurrentLevel() {}
DRAVIK_STAND_IN bool GamePlayController::IsIntersAdsEligible(Navigation) { return false; }
DRAVIK_STAND_IN void GamePlayController::ShowInterstitialAds() {}
DRAVIK_STAND_IN void GamePlayController::start() {}
DRAVIK_STAND_IN void GamePlayController::on_enable() {}
DRAVIK_STAND_IN void GamePlayController::on_disable() {}
DRAVIK_STAND_IN void GamePlayController::on_destroy() {}
#endif

#if !__has_include("game/gameplay/ChooseStagePopup.cpp")
DRAVIK_STAND_IN void ChooseStagePopup::OnClose() { Popup::OnClose(); }
DRAVIK_STAND_IN void ChooseStagePopup::on_enable() {}
DRAVIK_STAND_IN void ChooseStagePopup::on_disable() {}
#endif

#if !__has_include("game/gameplay/ProgressBarItem.cpp")
DRAVIK_STAND_IN void ProgressBarItem::OnChangeValue(ProgressBarItemType) {}
#endif

}  // namespace Quorvel::Dravik
