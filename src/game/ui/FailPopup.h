// The popup shown when a stage is failed. On the first stage it puts the player back at the stage
// after 2 s; on later stages it offers a continue after a rewarded ad, with a 5 s countdown that
// otherwise restarts the level.
#pragma once
#include "game/foundation/Popup.h"
#include "game/foundation/ZintEvents.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Button;
class CanvasGroup;
class Image;
class Node;
class Registry;
class Text;
}  // namespace eng

namespace Quorvel::Ads {
class AAdManager;
class AdEventArgs;
class AdPlacement;
}  // namespace Quorvel::Ads

namespace Quorvel::Dravik {

enum class Navigation : std::int32_t;
class NoAdsPopup;
class ViewAdsButton;

class FailPopup : public Popup {
 public:
  // The restart-only form (first stage of a level).
  void OnOpen() override;
  // The continue form; `isSaveHim` chooses "Save him" or "Save her".
  void OnOpenContinue(bool isSaveHim);
  void OnClose() override;
  void OnWatchVideoContinueButtonClick();
  void OnNoButtonClicked();

  [[nodiscard]] bool ShouldShowContinue() const { return shouldShowContinue; }
  [[nodiscard]] bool IsTimeCountdown() const { return isTimeCoundown; }
  [[nodiscard]] float TimeLeft() const { return timeCounterFloat; }
  [[nodiscard]] Navigation GetNavigation() const { return navigation; }

  eng::Ref<eng::CanvasGroup> canvasGroupParentContinue;
  eng::Ref<eng::Node> ParentFailLoadAds;
  eng::Ref<eng::Node> iconLoading;
  eng::Ref<eng::Node> iconWatchvideo;
  eng::Ref<eng::Image> ContinueImage;
  eng::Ref<eng::Text> ContinueText;
  eng::Ref<eng::Button> continueButton;
  eng::Ref<eng::Button> noButton;
  eng::Ref<eng::Text> videoText;
  eng::Ref<NoAdsPopup> noAdsPopup;

 protected:
  void on_enable() override;
  void fixed_update() override;

 private:
  friend void RegisterUi(eng::Registry& registry);

  // The 2 s step after the popup opens; arming it again drops the earlier one.
  void ArmGameOverStep();
  void OnGameOverAnimCompleted();
  void AttemptToContinueCurrentStage();
  void PrepareToContinue();
  void ShowContinueOffer();
  void AttemptToRestartLevel();
  void RestartLevel();
  void OnFullscreenAdsHidden();
  void OnShowPopupNoAds();
  void OnHidePopupNoAds();
  // Ad-manager events.
  void OnRewardedAdsContinue(Ads::AAdManager* sender, const Ads::AdPlacement& e);
  void OnRewardedAdReady(Ads::AAdManager* sender, const Ads::AdEventArgs& e);
  void OnRewardedAdShowFailed(Ads::AAdManager* sender, const Ads::AdEventArgs& e);
  void OnRewardedAdDismissed(Ads::AAdManager* sender, const Ads::AdEventArgs& e);

  bool isClickReward = false;
  int timeCounter = 5;
  float timeCounterFloat = 5;
  eng::TweenId buttonTween;
  bool shouldShowContinue = false;
  bool isTimeCoundown = false;
  Navigation navigation{};
  eng::Ref<ViewAdsButton> viewAdsButton;
  int gameOverStep = 0;  // which arming of the 2 s step is the live one
};

}  // namespace Quorvel::Dravik
