/*
 * Runs the win screen as a chain of scheduled steps: fireworks, the continue group, then the
 * rating check and the next level's preload, and last the buttons. SetLevelData() must come before
 * OnOpen(), because the later steps work from nextLevelId. The preload's result,
 * nextLevelResource, decides which button appears and what a next-level click does. If an
 * interstitial is due, the click only records the wish in navigation, and the ad-hidden event
 * carries it out.
 */
#include "game/ui/WinPopup.h"

#include "game/analytics/RemoteConfigsManager.h"
#include "game/audio/SoundController.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/GamePlayController.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/state/SectionSettings.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/Menu.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

namespace {
// The fallback of the phrase "Win_Level".
constexpr std::string_view kLevelWonFormat = "Level {0} complete";

void SetActive(const eng::Ref<eng::Node>& node, bool active) {
  if (node) node->set_active(active);
}
}  // namespace

// The label shows the raised number too: winning id 4 makes nextLevelId 5, and the fallback text
// reads "Level 5 complete".
void WinPopup::SetLevelData(int currentLevelId, bool /*isSaveHim: no effect here*/) {
  nextLevelId = currentLevelId + 1;
  if (eng::Text* label = txtLevel.get()) {
    const std::string number[] = {std::to_string(nextLevelId)};
    label->set_text(eng::phrases(world()).translate("Win_Level", kLevelWonFormat, number));
  }
}

void WinPopup::on_enable() {
  subscriptions().add(
      Signals::Get<FullscreenAdsHiddenEvent>(world()).AddListener<&WinPopup::OnFullscreenAdsHidden>(this));
}

void WinPopup::OnOpen() {
  Popup::OnOpen();
  if (Menu::instance(world())) Menu::instance(world())->HideAllUI();
  // Clears what an earlier win left behind; clicks stay refused until PreloadNextLevel() has run.
  nextLevelResource = nullptr;
  isClickEnabled = false;
  eng::Tweens& t = eng::tweens(world());
  if (canvasGroupCurrent) {
    canvasGroupCurrent->set_alpha(0);
    t.fade(*canvasGroupCurrent, 1, 0.5f);
  }
  SetActive(fireWork, false);
  SetActive(btnNextGO, false);
  SetActive(btnRestartGO, false);
  SetActive(txtThankyou, false);
  navigation = Navigation::NoWhere;
  TaskUtil::Schedule(
      this, [this] { SetActive(fireWork, true); }, 0.25);
  if (canvasGroupParentContinue) canvasGroupParentContinue->node().set_active(false);
  // The delays add up: the continue group comes at 0.75 s, the preload 1 s later at 1.75 s, and
  // the buttons at 2 s after opening.
  TaskUtil::Schedule(
      this, [this] { ShowContinue(); }, 0.75);
}

void WinPopup::ShowContinue() {
  if (canvasGroupParentContinue) {
    canvasGroupParentContinue->node().set_active(true);
    canvasGroupParentContinue->set_alpha(0);
    eng::tweens(world()).fade(*canvasGroupParentContinue, 1, 0.25f);
  }
  if (SoundController* sound = SoundController::instance(world())) sound->PlaySfxFromList(sound->LevelSuccess, 1.3f);
  TaskUtil::Schedule(
      this, [this] { CheckRating(); }, 1.0);
  TaskUtil::Schedule(
      this, [this] { PreloadNextLevel(); }, 1.0);
  TaskUtil::Schedule(
      this, [this] { ShowButtons(); }, 1.25);
}

void WinPopup::CheckRating() {
  // The configured level is compared with the next id, not the one won: a value of 5 asks after id
  // 4, and only if the player has not rated yet.
  if (Config::RemoteConfigsManager::GetAndroidRateLevel(world()) == nextLevelId && !SectionSettings::HasRate(world()) &&
      Menu::instance(world()) && Menu::instance(world())->ratingPopup)
    Menu::instance(world())->ratingPopup->OnOpen();
}

void WinPopup::PreloadNextLevel() {
  // Has to run before ShowButtons(), which takes an empty resource to mean that no further level
  // can be played.
  nextLevelResource = Utils::LoadLevelResource(world(), nextLevelId);
  // Built while the popup shows, so that the next-level button starts it without a long frame.
  if (GamePlayController* game = GamePlayController::instance(world()); game && nextLevelResource)
    game->PrepareLevel(nextLevelResource);
  // Enabled even when nothing was loaded; ProcessNextLevel() handles that case.
  isClickEnabled = true;
}

void WinPopup::ShowButtons() {
  eng::Tweens& t = eng::tweens(world());
  eng::Node* button = nullptr;
  if (nextLevelResource) {
    SetActive(btnRestartGO, false);
    SetActive(btnNextGO, true);
    SetActive(txtThankyou, false);
    SetActive(txtComingSoon, false);
    button = btnNextGO.get();
  } else {
    SetActive(btnNextGO, false);
    SetActive(btnRestartGO, true);
    // With 50 levels known, a next id of 40 that did not load means "coming soon", while 50 means
    // thanks for playing to the end. Without a game manager the count is 0, which leads to the
    // thanks as well.
    const int levelCount = GameManager::instance(world()) ? GameManager::instance(world())->levelData.Count : 0;
    const bool comingSoon = nextLevelId < levelCount;
    // The last shipped level is won: a trace reader learns there is nothing further to play.
    world().trace("last_level",
                  eng::Value::object({{"next", eng::Value(nextLevelId)}, {"coming_soon", eng::Value(comingSoon)}}));
    SetActive(txtComingSoon, comingSoon);
    SetActive(txtThankyou, !comingSoon);
    if (eng::Node* text = comingSoon ? txtComingSoon.get() : txtThankyou.get()) {
      text->transform().set_local_scale(detail::Uniform(0));
      t.local_scale(*text, detail::Uniform(1), 0.5f).ease(eng::Ease::OutBack);
    }
    button = btnRestartGO.get();
  }
  if (!button) return;
  button->transform().set_local_scale(detail::Uniform(0));
  t.local_scale(*button, detail::Uniform(1), 0.5f).delay(0.25f).ease(eng::Ease::OutBack);
  // Stops an earlier pulse before its id is overwritten; an endless tween whose id is lost could
  // no longer be killed here.
  t.kill(tweener);
  tweener = t.local_scale(*button, detail::Uniform(1.2f), 0.8f)
                .delay(0.5f)
                .loops(-1, eng::LoopType::Yoyo)
                .ease(eng::Ease::InOutQuad);
}

void WinPopup::OnNextLevelButtonClick() {
  if (!isClickEnabled) return;
  GamePlayController* gameplay = GamePlayController::instance(world());
  if (!gameplay || !gameplay->IsIntersAdsEligible(navigation)) {
    ProcessNextLevel();
    return;
  }
  // Set before the ad is shown, because OnFullscreenAdsHidden() goes on to the next level only
  // when it finds this value.
  navigation = Navigation::NextLevel;
  gameplay->ShowInterstitialAds();
}

void WinPopup::OnFullscreenAdsHidden() {
  // While navigation is still NoWhere, as OnOpen() leaves it, a closing ad starts no level.
  if (navigation == Navigation::NextLevel) ProcessNextLevel();
}

void WinPopup::ProcessNextLevel() {
  // The level is started before progress is updated, and the reference is dropped only after its
  // use. Without a resource the coming-soon popup opens instead; this popup closes in both cases.
  if (nextLevelResource) {
    if (GamePlayController::instance(world()))
      GamePlayController::instance(world())->StartLevelWithResource(nextLevelResource, nextLevelId);
    if (LevelManager::instance(world())) LevelManager::instance(world())->UpdateCurrentLevel(nextLevelId);
    nextLevelResource = nullptr;
  } else if (Menu::instance(world()) && Menu::instance(world())->comingSoonPopup) {
    Menu::instance(world())->comingSoonPopup->OnOpen();
  }
  OnClose();
}

void WinPopup::OnRestartGameButtonClick() {
  OnClose();
  if (Menu::instance(world())) Menu::instance(world())->LoadTheFirstLevel();
}

void WinPopup::OnClose() {
  // The button's pulse loops without end, so closing must stop it.
  eng::tweens(world()).kill(tweener);
  tweener = {};
  Popup::OnClose();
}

}  // namespace Quorvel::Dravik
