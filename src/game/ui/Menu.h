// The screen hub: owns the main-menu screen, the in-game UI with its progress bar and skip-intro
// button, the fade panel, the loading screen, the notice line and every popup. It also runs the
// start-up flow from the loading screen straight into the last level in progress, places the option
// row above the banner and answers the main-menu buttons.
#pragma once
#include <string>
#include <vector>

#include "game/analytics/GameLink.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ZintEvents.h"
#include "game/gameplay/GameScreens.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/tween/Tweens.h"

namespace eng {
class CanvasScaler;
class Node;
struct Prefab;
class Registry;
class Text;
class Transform;
}  // namespace eng

namespace Quorvel::Dravik {

class ChooseStagePopup;
class GamePlayController;
class ComingSoonPopup;
class FailPopup;
class LevelPopup;
class Popup;
class ProgressBarItem;
class RatingPopup;
class SettingPopup;
class UIInfoNotice;
class UILoading;
class WinPopup;

class Menu : public eng::Component, public GameScreens, public Analytics::LoadingFacts {
 public:
  // Screens.
  void OnShowGame() override;
  // The game screen; the option popup is closed only when `closeOptions` is set.
  void ShowGameScreen(bool closeOptions) override;
  void OnShowMain() override;
  void HideAllUI() override;
  void FadeInPanel(float value) override;
  void FadeOutPanel() override;
  void SetActiveSkipIntroEpButton(bool value) override;
  void OnSkipIntroButtonClick();
  void DisplayNotice(const std::string& noticeText);
  void ShowLoadingPanel();
  void HideLoadingPanel();
  void OpenWinPopup(int levelId, bool isSaveHim) override;
  void OpenComingSoonPopup() override;
  void OpenFailPopup(bool withContinue, bool isSaveHim) override;
  [[nodiscard]] ChooseStagePopup* OptionPopup() const override;
  // Restart or reload the level in play behind the fade panel.
  void RestartCurrentLevel();
  void ReloadCurrentLevel();

  // Main menu and start-up.
  [[nodiscard]] bool IsLoadingFinished() const override { return isLoadingFinished; }
  void ShowBannerAd();
  void HandleTapToStartLevel();
  void LoadTheFirstLevel();
  void OnLevelButtonClick();
  void OnSettingButtonClick();
  void OnBannerLoaded();
  void OnLoadingFinished();

  // Bus handlers of the progress bar.
  void OnShowProgressBar(int count, int levelId);
  void OnChangeProgressBar(ProgressBarItemType type);

  [[nodiscard]] bool HasPlayed() const { return hasPlayed; }
  [[nodiscard]] bool IsPlayingAnimShow() const { return isPlayingAnimShow; }
  [[nodiscard]] int AvailableLevelId() const { return availableLevelId; }
  [[nodiscard]] const std::vector<eng::Ref<ProgressBarItem>>& ProgressBarItems() const { return progressBarItems; }

  static inline InContext<&GameContext::menu> instance;

  eng::Ref<eng::CanvasScaler> canvasScaler;
  eng::Ref<eng::Node> UIMenu;
  eng::Ref<eng::Node> ButtonSettingGO;
  eng::Ref<eng::Node> ButtonLstLevelGO;
  eng::Ref<eng::Node> startTextGO;
  eng::Ref<eng::Node> ContentBuildStage;
  eng::Ref<eng::Node> LogoGO;
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Node> UIGamePlay;
  eng::Ref<FailPopup> failPopup;
  eng::Ref<WinPopup> winPopup;
  eng::Ref<ChooseStagePopup> selectStagePopup;
  eng::Ref<ComingSoonPopup> comingSoonPopup;
  eng::Ref<RatingPopup> ratingPopup;
  eng::Ref<SettingPopup> settingPopup;
  eng::Ref<eng::Node> parentLevelPopup;
  eng::AssetPtr<eng::Prefab> levelPopupGO;  // template of the level browser
  eng::Ref<LevelPopup> levelPopup;
  eng::Ref<eng::Node> panel;
  eng::Ref<Popup> loadingPanel;
  eng::Ref<UIInfoNotice> infoNotice;
  eng::Ref<UILoading> gameLoadingPopup;
  eng::AssetPtr<eng::Prefab> progressBarItemTemplate;
  eng::Ref<eng::Node> progressBarParentTransform;
  eng::Ref<eng::Node> goLastLevel;
  eng::Ref<eng::Node> goCurrentLevel;
  eng::Ref<eng::Text> LastLevelText;
  eng::Ref<eng::Text> CurrentLevelText;
  eng::Ref<eng::Node> goSkipIntroButton;

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  // True when the popup is there; otherwise a failed check and a reported error.
  bool HasPopup(bool present, const char* field);
  friend void RegisterUi(eng::Registry& registry);

  void StartUpStep();
  void LoadLastProcessingLevel();
  eng::AssetPtr<eng::Prefab> LoadAvailableLevelResource();
  void NavigateFromLoadingToGame();
  void StartLoadedLevel();
  void DisableGameLoadingPopup();
  [[nodiscard]] bool ShouldShowBanner() const;
  void SetUIChooseStagePosY();
  void LoadChooseStagePosY();
  void KillMenuPulses();
  // Covers the screen, changes the level 0.15 s later, then uncovers it.
  void FadeAndRun(void (GamePlayController::*levelChange)());
  void StartMenuEntrance();

  std::vector<eng::Ref<ProgressBarItem>> progressBarItems;
  bool hasPlayed = false;
  bool isPlayingAnimShow = false;
  eng::TweenId tweenerStartText;
  eng::TweenId tweenerLogo;
  int availableLevelId = -1;
  eng::AssetPtr<eng::Prefab> availableLevelResource;
  bool isLoadingFinished = false;
  bool bannerWaitsForLoadingScreen = false;  // a banner loaded while the loading screen was up
};

}  // namespace Quorvel::Dravik
