/*
 * Runs the popup shown after a loss, from the fail sound to either a replay of the stage or a
 * restart of the level. Two seconds after opening, a plain loss goes straight back to the current
 * stage, while a loss opened with OnOpenContinue shows an offer with a five-second countdown.
 * Taking the offer plays a rewarded ad and continues the stage; refusing it or letting the time
 * run out restarts the level. When an interstitial comes in between, navigation remembers which of
 * the two outcomes OnFullscreenAdsHidden has to complete.
 */
#include "game/ui/FailPopup.h"

#include <cmath>
#include <string>

#include "game/ads/AAdManager.h"
#include "game/ads/AdManagerFactory.h"
#include "game/analytics/GameAnalytics.h"
#include "game/audio/SoundController.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/GamePlayController.h"
#include "game/notifications/Strings.h"
#include "game/state/GameManager.h"
#include "game/ui/Menu.h"
#include "game/ui/NoAdsPopup.h"
#include "game/ui/UiMotion.h"
#include "game/ui/ViewAdsButton.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

namespace {

template <class C>
void SetNodeActive(const eng::Ref<C>& component, bool active) {
  if (component) component->node().set_active(active);
}

void PlayFailSound(eng::World& world) {
  if (SoundController* sound = SoundController::instance(world)) sound->PlaySfxFromList(sound->StageFail, 1.3f);
}

}  // namespace

void FailPopup::on_enable() {
  ArmGameOverStep();
  if (Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager(world())) {
    subscriptions().add(ads->RewardedAdsContinue.Add<&FailPopup::OnRewardedAdsContinue>(this));
    subscriptions().add(ads->RewardedAdReady.Add<&FailPopup::OnRewardedAdReady>(this));
    subscriptions().add(ads->RewardedAdShowFailed.Add<&FailPopup::OnRewardedAdShowFailed>(this));
    subscriptions().add(ads->RewardedAdDismissed.Add<&FailPopup::OnRewardedAdDismissed>(this));
  }
  subscriptions().add(
      Signals::Get<FullscreenAdsHiddenEvent>(world()).AddListener<&FailPopup::OnFullscreenAdsHidden>(this));
  viewAdsButton = continueButton ? continueButton->node().get_component<ViewAdsButton>() : nullptr;
}

void FailPopup::ArmGameOverStep() {
  // Each arming takes a new number, and a callback holding an older one does nothing. Armed at 0 s
  // and again at 1.5 s, the callback at 2 s is ignored and the one at 3.5 s runs.
  const int step = ++gameOverStep;
  TaskUtil::Schedule(
      this,
      [this, step] {
        if (step == gameOverStep) OnGameOverAnimCompleted();
      },
      2.0);
}

void FailPopup::OnOpen() {
  // Opened again while still open (a loss in the stage replaying under the interstitial): the
  // pending step is reset below, so the 2 s step must come again, or nothing would ever close it.
  const bool reopened = node().active_in_hierarchy();
  Popup::OnOpen();
  if (reopened) ArmGameOverStep();
  // Both fields may still hold the previous loss's values. A leftover navigation would let an
  // unrelated ad closing shut this popup or restart the level.
  shouldShowContinue = false;
  navigation = Navigation::NoWhere;
  if (Menu::instance(world())) Menu::instance(world())->HideAllUI();
  PlayFailSound(world());
  SetNodeActive(canvasGroupParentContinue, false);
  if (ParentFailLoadAds) ParentFailLoadAds->set_active(false);
  if (iconLoading) iconLoading->set_active(false);
  if (iconWatchvideo) iconWatchvideo->set_active(true);
}

void FailPopup::OnOpenContinue(bool isSaveHim) {
  const bool reopened = node().active_in_hierarchy();
  Popup::OnOpen();
  if (reopened) ArmGameOverStep();
  shouldShowContinue = true;
  navigation = Navigation::NoWhere;
  if (Menu::instance(world())) Menu::instance(world())->HideAllUI();
  SetNodeActive(canvasGroupParentContinue, false);
  if (ParentFailLoadAds) ParentFailLoadAds->set_active(false);
  if (iconLoading) iconLoading->set_active(false);
  if (iconWatchvideo) iconWatchvideo->set_active(true);
  // Both buttons stay hidden until ShowContinueOffer brings them in, the continue button first and
  // the no button three seconds later.
  SetNodeActive(continueButton, false);
  SetNodeActive(noButton, false);
  if (videoText)
    videoText->set_text(isSaveHim ? eng::phrases(world()).translate("Save_Him", Strings::SAVE_HIM_TEXT)
                                  : eng::phrases(world()).translate("Save_Her", Strings::SAVE_HER_TEXT));
  PlayFailSound(world());
  Analytics::GameAnalytics::SendFailPopupShowToAppsFlyer(world());
}

void FailPopup::OnGameOverAnimCompleted() {
  if (shouldShowContinue) ShowContinueOffer();
  else AttemptToContinueCurrentStage();
}

void FailPopup::AttemptToContinueCurrentStage() {
  GamePlayController* gameplay = GamePlayController::instance(world());
  if (gameplay && gameplay->IsIntersAdsEligible(navigation)) {
    // Set before the ad is requested, so the hidden signal finds its target however soon it comes.
    // The stage is prepared under the ad, and the popup closes when the ad is hidden.
    navigation = Navigation::ContinueStage;
    PrepareToContinue();
    gameplay->ShowInterstitialAds();
    return;
  }
  PrepareToContinue();
  OnClose();
}

// Shared by the free replay and the rewarded continue. It leaves closing to the caller, since with
// an interstitial that has to wait for the ad to go.
void FailPopup::PrepareToContinue() {
  if (Menu::instance(world())) Menu::instance(world())->OnShowGame();
  Signals::Get<StartAnimationEvent>(world()).Dispatch();
  Signals::Get<StartLastIntroCurrentStageEvent>(world()).Dispatch();
}

void FailPopup::ShowContinueOffer() {
  if (viewAdsButton) viewAdsButton->Init(Utils::RewardedAdsAvailable(world()));
  // timeCounter stays at the full length as the divisor for the fill image; timeCounterFloat is
  // what counts down.
  timeCounter = 5;
  timeCounterFloat = 5;
  eng::Tweens& t = eng::tweens(world());
  if (continueButton) {
    eng::Node& button = continueButton->node();
    button.set_active(true);
    button.transform().set_local_scale(detail::Uniform(0));
    // A pulse left from an earlier offer would drive the same scale as the entrance below.
    t.kill(buttonTween);
    buttonTween = {};
    t.local_scale(button, detail::Uniform(1), 0.5f)
        .delay(0.25f)
        .ease(eng::Ease::OutBack)
        .bind(*this)
        .on_complete([this] {
          if (!continueButton) return;
          // The pulse loops without end, so its handle is kept for the no-ads popup to pause and
          // for OnClose to kill.
          buttonTween = eng::tweens(world())
                            .local_scale(continueButton->node(), detail::Uniform(1.1f), 0.8f)
                            .loops(-1, eng::LoopType::Yoyo)
                            .ease(eng::Ease::InOutQuad);
        });
  }
  TaskUtil::Schedule(
      this, [this] { SetNodeActive(noButton, true); }, 3.0);
  if (canvasGroupParentContinue) {
    canvasGroupParentContinue->node().set_active(true);
    canvasGroupParentContinue->set_alpha(0);
    t.fade(*canvasGroupParentContinue, 1, 0.25f);
  }
  if (ContinueImage) ContinueImage->set_fill_amount(1);
  if (ContinueText) ContinueText->set_text("5");
  isClickReward = false;
  isTimeCoundown = true;
}

void FailPopup::fixed_update() {
  if (!isTimeCoundown) return;
  if (timeCounterFloat > 0) {
    timeCounterFloat -= static_cast<float>(world().fixed_delta_time());
    // Rounded up, so 4.98 s left still reads 5 with the image at 0.996, and 4.0 s reads 4 at 0.8.
    // The step that reaches zero shows 0, and the next one restarts the level.
    if (ContinueText) ContinueText->set_text(std::to_string(static_cast<int>(std::ceil(timeCounterFloat))));
    if (ContinueImage) ContinueImage->set_fill_amount(timeCounterFloat / static_cast<float>(timeCounter));
    return;
  }
  // Cleared first, so the restart is requested once and not on each following fixed step.
  isTimeCoundown = false;
  AttemptToRestartLevel();
}

void FailPopup::AttemptToRestartLevel() {
  GamePlayController* gameplay = GamePlayController::instance(world());
  if (!gameplay || !gameplay->IsIntersAdsEligible(navigation)) {
    RestartLevel();
    return;
  }
  navigation = Navigation::RestartLevel;
  gameplay->ShowInterstitialAds();
  TaskUtil::Schedule(
      this, [this] { RestartLevel(); }, 1.0);
}

void FailPopup::RestartLevel() {
  if (Menu::instance(world())) Menu::instance(world())->RestartCurrentLevel();
  OnClose();
}

void FailPopup::OnNoButtonClicked() {
  // Stops the countdown before restarting, so it cannot run out and ask for the same restart
  // again.
  isTimeCoundown = false;
  AttemptToRestartLevel();
}

void FailPopup::OnWatchVideoContinueButtonClick() {
  // Further clicks are ignored until OnHidePopupNoAds or a new offer clears the flag.
  if (isClickReward) return;
  isTimeCoundown = false;
  isClickReward = true;
  if (GameManager::InTestApp(world())) {
    PrepareToContinue();
    OnClose();
    return;
  }
  Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager(world());
  // When the ad starts, this returns and the outcome arrives through the rewarded ad handlers. No
  // ad available, or a refused show, falls through to the no-ads popup.
  if (Utils::RewardedAdsAvailable(world()) && ads && ads->ShowAdsToContinue()) {
    Analytics::GameAnalytics::SendRewaredApiCalledToAppsFlyer(world());
    return;
  }
  OnShowPopupNoAds();
}

void FailPopup::OnShowPopupNoAds() {
  eng::tweens(world()).pause(buttonTween);
  // With no such popup to close, the offer resumes at once; otherwise the countdown would stay
  // stopped.
  if (!noAdsPopup) {
    OnHidePopupNoAds();
    return;
  }
  noAdsPopup->node().set_active(true);
  // The callback holds a handle instead of this, so it does nothing if the fail popup is gone by
  // the time it runs.
  noAdsPopup->Show([self = ref<FailPopup>()] {
    if (self) self->OnHidePopupNoAds();
  });
}

void FailPopup::OnHidePopupNoAds() {
  // With time left, the countdown goes on from where the click stopped it: 3.2 s left resumes at
  // 3.2 s. At zero the offer is over and is not revived.
  if (timeCounterFloat <= 0) return;
  isTimeCoundown = true;
  isClickReward = false;
  eng::tweens(world()).play(buttonTween);
}

void FailPopup::OnRewardedAdsContinue(Ads::AAdManager* /*sender*/, const Ads::AdPlacement& /*e*/) {
  // The rewarded ad also moves lastTimeShowInters to now, although no interstitial was shown.
  if (GameManager::instance(world())) GameManager::instance(world())->lastTimeShowInters = world().time();
  PrepareToContinue();
  OnClose();
}

void FailPopup::OnRewardedAdReady(Ads::AAdManager* /*sender*/, const Ads::AdEventArgs& /*e*/) {}

void FailPopup::OnRewardedAdShowFailed(Ads::AAdManager* /*sender*/, const Ads::AdEventArgs& /*e*/) {
  OnShowPopupNoAds();
}

void FailPopup::OnRewardedAdDismissed(Ads::AAdManager* /*sender*/, const Ads::AdEventArgs& /*e*/) {
  OnHidePopupNoAds();
}

void FailPopup::OnFullscreenAdsHidden() {
  // With navigation at NoWhere, a fullscreen ad closing leaves the popup as it is.
  if (navigation == Navigation::ContinueStage) OnClose();
  else if (navigation == Navigation::RestartLevel) RestartLevel();
}

void FailPopup::OnClose() {
  // Ends the endless pulse and the countdown before the base close, so fixed_update cannot restart
  // the level after the popup was closed.
  eng::tweens(world()).kill(buttonTween);
  buttonTween = {};
  isTimeCoundown = false;
  Popup::OnClose();
}

}  // namespace Quorvel::Dravik
