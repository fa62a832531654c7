/*
 * Acts as the hub of the game's screens, tying together start-up, the main menu, popups, the
 * progress bar and the banner. At start-up it loads the furthest level while the loading screen is
 * up, and enters the game once both the level and the loading screen are ready. From then on,
 * signals and button presses come in here and are passed to the gameplay controller, the level
 * manager or a popup. Entrance animations, banner placement and the loading screen's removal share
 * a few flags, so the order of steps matters in those parts.
 */
#include "game/ui/Menu.h"

#include <string>

#include "game/ads/AAdManager.h"
#include "game/ads/AdManagerFactory.h"
#include "game/analytics/GameAnalytics.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Popup.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/notifications/Strings.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/state/SectionSettings.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/FailPopup.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/SettingPopup.h"
#include "game/ui/UIInfoNotice.h"
#include "game/ui/UILoading.h"
#include "game/ui/UiMotion.h"
#include "game/ui/WinPopup.h"
#include "platform/core/Check.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

namespace {

using detail::Uniform;

// The last-level and next-level marks either side of the progress bar: their height, and how far
// from the centre they sit for a bar of 1, 2 and 3 stages, and of any other count.
constexpr float kLevelMarkY = -165.0f;
constexpr float kLevelMarkX[] = {180.0f, 250.0f, 320.0f, 340.0f};

void SetActive(const eng::Ref<eng::Node>& node, bool active) {
  if (node) node->set_active(active);
}

// Brings a node to zero alpha and scale but leaves it active, so the entrance tweens have a fixed
// starting point.
void ResetHidden(const eng::Ref<eng::Node>& node) {
  if (!node) return;
  detail::SetGroupAlpha(*node, 0);
  node->transform().set_local_scale(Uniform(0));
}

[[nodiscard]] Config::RunningMode RunningMode(eng::World& world) {
  return Config::GameConfigManager::Current(world).runningMode;
}

}  // namespace

// ---- life cycle -------------------------------------------------------------------------------

void Menu::awake() {
  // The menu registers itself in several shared slots here; on_destroy gives each of them back.
  instance(world()) = this;
  GameScreens::current(world()) = this;
  ScreenPanel::current(world()) = this;
  // App-open ads at a cold start wait on the loading screen.
  GameContext::Of(world()).loadingFacts = this;
  world().set_target_frame_rate(60);
  isLoadingFinished = false;
  hasPlayed = false;
  availableLevelId = -1;
  availableLevelResource = nullptr;
}

void Menu::on_enable() {
  subscriptions().add(Signals::Get<BannerLoadedEvent>(world()).AddListener<&Menu::OnBannerLoaded>(this));
  subscriptions().add(Signals::Get<FinishLoadingEvent>(world()).AddListener<&Menu::OnLoadingFinished>(this));
  subscriptions().add(Signals::Get<ShowProgressBarEvent>(world()).AddListener<&Menu::OnShowProgressBar>(this));
  subscriptions().add(Signals::Get<ChangeProgressBarEvent>(world()).AddListener<&Menu::OnChangeProgressBar>(this));
}

void Menu::on_destroy() {
  // Each slot is cleared only while it still points at this menu, so a menu that registered later
  // keeps its place when an older one is destroyed.
  if (instance(world()) == this) instance(world()) = nullptr;
  if (GameScreens::current(world()) == this) GameScreens::current(world()) = nullptr;
  if (ScreenPanel::current(world()) == this) ScreenPanel::current(world()) = nullptr;
  if (auto& link = GameContext::Of(world()); link.loadingFacts == this) link.loadingFacts = nullptr;
}

void Menu::start() {
  // Runs shortly after start has returned, not inside it. FinishLoadingEvent may therefore come
  // before or after this step, and both orders are handled.
  TaskUtil::Schedule(
      this, [this] { StartUpStep(); }, 0.01);
  SetActive(ContentBuildStage, RunningMode(world()) == Config::RunningMode::StageBuilding);
  if (infoNotice) {
    infoNotice->Init();
    infoNotice->node().set_active(false);
  } else {
    world().report_error(node().path(), "Should assign Info Notice game object!");
  }
}

void Menu::update() {
  // Held, not pressed this frame: holding R reloads on every frame.
  if (RunningMode(world()) == Config::RunningMode::StageBuilding && world().service<eng::Keyboard>().is_down("R"))
    ReloadCurrentLevel();
}

// ---- screens ----------------------------------------------------------------------------------

void Menu::KillMenuPulses() {
  // The pulses loop without end, so nothing but a kill stops them. Clearing the ids keeps a later
  // kill from using a stale one.
  eng::Tweens& t = eng::tweens(world());
  t.kill(tweenerStartText);
  t.kill(tweenerLogo);
  tweenerStartText = {};
  tweenerLogo = {};
}

void Menu::OnShowGame() { ShowGameScreen(true); }

void Menu::ShowGameScreen(bool closeOptions) {
  // From here on, OnShowMain shows the level number in place of the logo.
  hasPlayed = true;
  KillMenuPulses();
  SetActive(UIMenu, false);
  SetActive(UIGamePlay, true);
  if (closeOptions && selectStagePopup) selectStagePopup->OnClose();
}

void Menu::HideAllUI() {
  KillMenuPulses();
  SetActive(UIMenu, false);
  SetActive(UIGamePlay, false);
}

void Menu::OnShowMain() {
  SetActive(UIGamePlay, false);
  // Everything that will animate is hidden before StartMenuEntrance switches the menu on, so no
  // frame shows it at full size.
  ResetHidden(ButtonSettingGO);
  ResetHidden(ButtonLstLevelGO);
  ResetHidden(startTextGO);
  if (hasPlayed) {
    if (levelText) {
      eng::Node& n = levelText->node();
      n.set_active(true);
      // Without a game manager the text falls back to level 1; a current id of 4 reads as 5.
      const int current = GameManager::instance(world()) ? GameManager::instance(world())->levelData.Current : 0;
      const std::string number[] = {std::to_string(current + 1)};
      levelText->set_text(eng::phrases(world()).translate("Level_Text", Strings::LEVEL_TEXT_FORMAT, number));
      detail::SetGroupAlpha(n, 0);
      n.transform().set_local_scale(Uniform(0));
    }
    SetActive(LogoGO, false);
  } else {
    if (LogoGO) {
      LogoGO->set_active(true);
      detail::SetGroupAlpha(*LogoGO, 0);
    }
    if (levelText) levelText->node().set_active(false);
  }
  StartMenuEntrance();
}

void Menu::StartMenuEntrance() {
  // While set, the level and settings buttons ignore presses. It is cleared when the settings
  // button has finished growing, 0.25 s of delay plus 0.5 s of animation, so after 0.75 s.
  isPlayingAnimShow = true;
  if (UIMenu) {
    UIMenu->set_active(true);
    detail::SetCanvasOrder(*UIMenu, 1);
  }
  eng::Tweens& t = eng::tweens(world());
  // Pulses started by an earlier entrance are replaced, never left running twice.
  KillMenuPulses();
  if (ButtonSettingGO) {
    t.local_scale(*ButtonSettingGO, Uniform(1), 0.5f)
        .delay(0.25f)
        .ease(eng::Ease::OutBack)
        .bind(*this)
        .on_complete([this] { isPlayingAnimShow = false; });
    detail::FadeGroup(*ButtonSettingGO, 1, 0.5f, *this).delay(0.25f);
  } else {
    // With no settings button there is no completion to wait for, and leaving the flag set would
    // block the level button for good.
    isPlayingAnimShow = false;
  }
  if (ButtonLstLevelGO) {
    t.local_scale(*ButtonLstLevelGO, Uniform(1), 0.5f).delay(1.0f).ease(eng::Ease::OutBack);
    detail::FadeGroup(*ButtonLstLevelGO, 1, 0.5f, *this).delay(0.75f);
  }
  if (startTextGO) {
    // The pulse starts only when the entrance tween is done, at 1.25 s, because both drive the
    // same scale. Its id is kept so that KillMenuPulses can stop it.
    t.local_scale(*startTextGO, Uniform(1), 0.5f).delay(0.75f).ease(eng::Ease::OutBack).bind(*this).on_complete([this] {
      if (!startTextGO) return;
      tweenerStartText = eng::tweens(world())
                             .local_scale(*startTextGO, Uniform(1.2f), 0.4f)
                             .loops(-1, eng::LoopType::Yoyo)
                             .ease(eng::Ease::Linear);
    });
    detail::FadeGroup(*startTextGO, 1, 0.5f, *this).delay(0.75f);
  }
  if (hasPlayed) {
    if (levelText) {
      eng::Node& n = levelText->node();
      t.local_scale(n, Uniform(1), 0.5f).delay(0.25f).ease(eng::Ease::InQuint);
      detail::FadeGroup(n, 1, 0.5f, *this).delay(0.5f);
    }
  } else if (LogoGO) {
    // The same hand-over as for the start text: the logo grows to full size by 0.75 s and only
    // then begins its slow pulse.
    t.local_scale(*LogoGO, Uniform(1), 0.5f).delay(0.25f).ease(eng::Ease::InQuint).bind(*this).on_complete([this] {
      if (!LogoGO) return;
      tweenerLogo = eng::tweens(world())
                        .local_scale(*LogoGO, Uniform(1.1f), 1.2f)
                        .loops(-1, eng::LoopType::Yoyo)
                        .ease(eng::Ease::InOutQuad);
    });
    detail::FadeGroup(*LogoGO, 1, 0.5f, *this).delay(0.5f);
  }
}

// ---- fade panel, restart and reload -----------------------------------------------------------

void Menu::FadeInPanel(float value) {
  if (!panel) return;
  panel->set_active(true);
  if (auto* image = panel->get_component<eng::Image>()) start_routine(TaskUtil::FadeIn(*image, value, 0.25f));
}

void Menu::FadeOutPanel() {
  if (!panel) return;
  auto* image = panel->get_component<eng::Image>();
  // With no image there is nothing to fade, so the panel is hidden at once instead of staying over
  // the screen.
  if (!image) {
    panel->set_active(false);
    return;
  }
  // The completion holds its own reference to the panel and tests it, so it does not depend on the
  // menu or the panel still being there.
  eng::Ref<eng::Node> target = panel;
  start_routine(TaskUtil::FadeOut(*image, 0.25f, [target] {
    if (target) target->set_active(false);
  }));
}

// Shared by restart and reload, which differ only in the controller method passed in. The fade-out
// starts even when there is no controller, so the panel does not stay up.
void Menu::FadeAndRun(void (GamePlayController::*levelChange)()) {
  FadeInPanel(1);
  TaskUtil::Schedule(
      this,
      [this, levelChange] {
        if (GamePlayController::instance(world())) (GamePlayController::instance(world())->*levelChange)();
        FadeOutPanel();
      },
      0.15);
}

void Menu::RestartCurrentLevel() { FadeAndRun(&GamePlayController::RestartCurrentLevel); }
void Menu::ReloadCurrentLevel() { FadeAndRun(&GamePlayController::ReloadCurrentLevel); }

// ---- progress bar -----------------------------------------------------------------------------

void Menu::OnShowProgressBar(int count, int levelId) {
  if (progressBarParentTransform) {
    eng::Node& parent = *progressBarParentTransform;
    // Children are visited from last to first, so removing one cannot shift those still to be
    // visited.
    for (std::size_t i = parent.child_count(); i-- > 0;) world().destroy(*parent.child(i));
  }
  progressBarItems.clear();
  eng::Resources* resources = GameContext::Of(world()).resources;
  for (int i = 0; i < count; ++i) {
    if (!progressBarItemTemplate || !progressBarParentTransform || !resources) break;
    eng::Node* made = resources->instantiate(*progressBarItemTemplate, world(), progressBarParentTransform.get());
    ProgressBarItem* item = made ? made->get_component_in_children<ProgressBarItem>(true) : nullptr;
    if (!item) {
      world().report_error(node().path(), "progressBarItemTemplate: the template has no ProgressBarItem");
      // Stops making items but goes on to place the marks and labels below, so the bar still shows
      // its level numbers.
      break;
    }
    item->OnChangeValue(ProgressBarItemType::Normal);
    // The id is the stage index, which OnChangeProgressBar later looks up.
    item->id = i;
    progressBarItems.emplace_back(item);
  }
  // Two stages put the marks at -250 and 250; a count of 0 or 5 uses the last entry, 340.
  const float x = count >= 1 && count <= 3 ? kLevelMarkX[count - 1] : kLevelMarkX[3];
  if (goLastLevel) {
    goLastLevel->transform().set_local_position({-x, kLevelMarkY, 0});
    goLastLevel->set_active(true);
  }
  if (goCurrentLevel) {
    goCurrentLevel->transform().set_local_position({x, kLevelMarkY, 0});
    goCurrentLevel->set_active(true);
  }
  if (LastLevelText) LastLevelText->set_text(std::to_string(levelId + 1));
  if (CurrentLevelText) {
    const int levelCount = Config::GameConfigManager::Current(world()).levelCount;
    // Ids count from 0, so level id 8 shows 9 on the left and 10 on the right. With 10 levels, id
    // 9 has none after it and shows a dash.
    CurrentLevelText->set_text(levelId + 2 <= levelCount ? std::to_string(levelId + 2) : std::string("-"));
  }
}

void Menu::OnChangeProgressBar(ProgressBarItemType type) {
  GamePlayController* gameplay = GamePlayController::instance(world());
  if (!gameplay || !gameplay->currentLevel) return;
  const int stage = gameplay->currentLevel->currentStage;
  // Only the item of the stage being played changes; the others keep the look they were last
  // given.
  for (const auto& item : progressBarItems) {
    if (item && item->id == stage) {
      item->OnChangeValue(type);
      return;
    }
  }
}

// ---- skip intro, notices, loading cover, win popup --------------------------------------------

void Menu::SetActiveSkipIntroEpButton(bool value) { SetActive(goSkipIntroButton, value); }

void Menu::OnSkipIntroButtonClick() {
  // The button goes away with the first press, so one showing of it sends the event once.
  Signals::Get<SkipIntroEpEvent>(world()).Dispatch();
  SetActive(goSkipIntroButton, false);
}

void Menu::DisplayNotice(const std::string& noticeText) {
  if (infoNotice) infoNotice->ShowNotice(noticeText);
}

void Menu::ShowLoadingPanel() {
  if (loadingPanel) loadingPanel->OnOpen();
}

void Menu::HideLoadingPanel() {
  if (loadingPanel) loadingPanel->OnClose();
}

// The popups are required fields, checked when the prefab loads: one missing here was destroyed
// since, a fault of the code, not of the content.
bool Menu::HasPopup(bool present, const char* field) {
  if (ENG_CHECK(present, "a popup checked at load is gone")) return true;
  world().report_error(node().path(), std::string("Menu: ") + field + " is gone; the popup cannot open");
  return false;
}

void Menu::OpenWinPopup(int levelId, bool isSaveHim) {
  if (!HasPopup(static_cast<bool>(winPopup), "winPopup")) return;
  // The level data goes in first, so that OnOpen already finds it in the popup.
  winPopup->SetLevelData(levelId, isSaveHim);
  winPopup->OnOpen();
}

void Menu::OpenComingSoonPopup() {
  // Unlike the win and fail popups, this one is optional: with none assigned, the call does
  // nothing and reports nothing.
  if (comingSoonPopup) comingSoonPopup->OnOpen();
}

void Menu::OpenFailPopup(bool withContinue, bool isSaveHim) {
  if (!HasPopup(static_cast<bool>(failPopup), "failPopup")) return;
  if (withContinue) failPopup->OnOpenContinue(isSaveHim);
  else failPopup->OnOpen();
}

ChooseStagePopup* Menu::OptionPopup() const { return selectStagePopup.get(); }

// ---- start-up ---------------------------------------------------------------------------------

void Menu::StartUpStep() {
  // Screens up to the full HD aspect ratio scale the interface by width (0), and those above it by
  // height (1).
  if (canvasScaler)
    canvasScaler->set_match_width_or_height(
        Utils::GetCurrentScreenAspect(world()) <= Utils::ASPECT_RATIO_FULL_HD ? 0.0f : 1.0f);
  if (eng::Camera* camera = Utils::FindMainCamera(world()); camera && GameManager::instance(world()))
    camera->set_orthographic_size(GameManager::instance(world())->mainCameraOthorSize);
  LoadLastProcessingLevel();
  // Comes after the level load, which may already have entered the game and raised the options for
  // a banner. That height was saved as it was set, so reading the setting here keeps it.
  LoadChooseStagePosY();
}

eng::AssetPtr<eng::Prefab> Menu::LoadAvailableLevelResource() {
  // availableLevelId is kept in step with the resource returned. If the furthest level is 12 and
  // has no resource, 11 is tried and the id becomes 11; if that fails too, level 0 is used. The
  // result can still be null when level 0 does not load.
  availableLevelId = GameManager::instance(world()) ? GameManager::instance(world())->levelData.LastProcessing : 0;
  if (auto found = Utils::LoadLevelResource(world(), availableLevelId)) return found;
  // Only a level after the first has one before it (a damaged store can hold any number).
  if (auto previous = availableLevelId > 0 ? Utils::LoadLevelResource(world(), availableLevelId - 1) : nullptr) {
    --availableLevelId;
    return previous;
  }
  availableLevelId = 0;
  return Utils::LoadLevelResource(world(), 0);
}

void Menu::LoadLastProcessingLevel() {
  availableLevelResource = LoadAvailableLevelResource();
  // Built behind the loading screen, so that its start costs no frame of its own.
  if (GamePlayController::instance(world()) && availableLevelResource)
    GamePlayController::instance(world())->PrepareLevel(availableLevelResource);
  // Loading the level and finishing the loading screen can happen in either order. Whichever comes
  // second starts the game: this line if it is the level, OnLoadingFinished if it is the screen.
  if (isLoadingFinished) NavigateFromLoadingToGame();
}

void Menu::OnLoadingFinished() {
  isLoadingFinished = true;
  if (availableLevelResource) NavigateFromLoadingToGame();
}

void Menu::NavigateFromLoadingToGame() {
  // An open count of 0 or 1 limits this event to the first run of the app.
  if (GameManager::instance(world()) && GameManager::instance(world())->GetAppOpenCount() <= 1)
    Analytics::GameAnalytics::LogCompleteLevelToAF(world(), 0);
  // The level is started while the loading screen still covers it; the screen itself goes 0.2 s
  // later.
  StartLoadedLevel();
  DisableGameLoadingPopup();
  // Called directly and not through OnBannerLoaded, which would turn the banner away because the
  // loading screen still exists at this moment.
  ShowBannerAd();
  bannerWaitsForLoadingScreen = false;  // a banner loaded so far has had its chance just now
}

void Menu::StartLoadedLevel() {
  if (GamePlayController::instance(world()))
    GamePlayController::instance(world())->StartLevelWithResource(availableLevelResource, availableLevelId);
  if (LevelManager::instance(world())) LevelManager::instance(world())->UpdateCurrentLevel(availableLevelId);
  // Dropping the resource also marks the level as started, so a repeated FinishLoadingEvent finds
  // nothing to start.
  availableLevelResource = nullptr;
}

void Menu::DisableGameLoadingPopup() {
  TaskUtil::Schedule(
      this,
      [this] {
        if (gameLoadingPopup) world().destroy(gameLoadingPopup->node());
        // Cleared before the waiting banner is tried again, because ShouldShowBanner refuses while
        // this reference names a live screen.
        gameLoadingPopup = nullptr;
        // A banner that loaded while the screen was going was turned away then; it shows now.
        if (bannerWaitsForLoadingScreen) OnBannerLoaded();
      },
      0.2);
}

void Menu::LoadChooseStagePosY() {
  // Puts the options back at the height saved by an earlier banner, before any banner has loaded
  // in this run.
  if (selectStagePopup)
    detail::SetAnchoredPosition(selectStagePopup->node(), {0, SectionSettings::OptionPosY(world())});
}

// ---- banner -----------------------------------------------------------------------------------

bool Menu::ShouldShowBanner() const { return !gameLoadingPopup || gameLoadingPopup->node().is_destroy_pending(); }

void Menu::ShowBannerAd() {
  if (GameManager::InTestApp(world())) return;
  Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager(world());
  if (!ads || !ads->IsBannerAvailable()) return;
  // The options and the start text are moved out of the way before the banner appears, so it does
  // not cover them.
  SetUIChooseStagePosY();
  ads->DisplayBannerAd();
}

void Menu::OnBannerLoaded() {
  // A banner that loads behind the loading screen is only noted here. DisableGameLoadingPopup
  // calls this method again once the screen is gone.
  bannerWaitsForLoadingScreen = !ShouldShowBanner();
  if (bannerWaitsForLoadingScreen) return;
  SetUIChooseStagePosY();
  ShowBannerAd();
}

void Menu::SetUIChooseStagePosY() {
  Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager(world());
  if (!ads) return;
  const eng::Rect rect = ads->GetBannerLayout();
  // A zero width means there is no layout to work from, and it would also be the divisor below.
  if (rect.width <= 0) return;
  const float screenWidth = static_cast<float>(world().service<eng::Screen>().width);
  // The banner's height is scaled as if it filled the screen's width: a 320 by 50 banner on a 1080
  // wide screen counts as 50 * 3.375 = 168.75, plus the gap.
  const float y = Utils::GetBannerOptionsGapY(world()) + rect.height * (screenWidth / rect.width);
  // The options are only moved for a banner that reaches above their standard height; a lower one
  // changes neither the position nor the saved value.
  if (y > Utils::CHOOSE_STAGE_OPTION_POS_Y) {
    if (selectStagePopup) detail::SetAnchoredPosition(selectStagePopup->node(), {0, y});
    SectionSettings::SetOptionPosY(world(), y);
  }
  // The start text has its own threshold, and its new position is not saved.
  if (y > Utils::START_TEXT_POS_Y && startTextGO) detail::SetAnchoredPosition(*startTextGO, {0, y});
}

// ---- main-menu buttons ------------------------------------------------------------------------

void Menu::HandleTapToStartLevel() {
  if (!GameManager::instance(world()) || !GamePlayController::instance(world())) return;
  // A tap counts only while one of the two intros is waiting for it; in any other state it is
  // ignored.
  switch (GameManager::instance(world())->CurrentState()) {
    case GameState::StoryIntro: GamePlayController::instance(world())->StartPlayStoryAction(); break;
    case GameState::LevelIntro: GamePlayController::instance(world())->StartPlayCurrentLevel(); break;
    default: break;
  }
}

void Menu::LoadTheFirstLevel() {
  // Works only during play, so a call in the middle of an intro or another state has no effect.
  if (!GameManager::instance(world()) || GameManager::instance(world())->CurrentState() != GameState::GamePlay) return;
  if (GamePlayController::instance(world()) && GamePlayController::instance(world())->SelectLevel(0) &&
      LevelManager::instance(world()))
    LevelManager::instance(world())->UpdateCurrentLevel(0);
}

void Menu::OnLevelButtonClick() {
  if (isPlayingAnimShow) return;
  // The browser is built on the first press and kept, so later presses reuse its pages and only
  // refresh them.
  if (!levelPopup) {
    eng::Resources* resources = GameContext::Of(world()).resources;
    if (!levelPopupGO || !resources) {
      world().report_error(node().path(), "levelPopupGO: no level browser template");
      return;
    }
    eng::Node* made = resources->instantiate(*levelPopupGO, world(), parentLevelPopup.get());
    levelPopup = made ? made->get_component_in_children<LevelPopup>(true) : nullptr;
    if (!levelPopup) {
      world().report_error(node().path(), "levelPopupGO: the template has no LevelPopup");
      return;
    }
  }
  // Opening comes first: it sets the start episode and connects the page-change handler, so a page
  // change raised while InitData snaps to the current level finds both ready.
  levelPopup->OnOpen();
  if (LevelManager::instance(world())) levelPopup->InitData(LevelManager::instance(world())->Levels());
}

void Menu::OnSettingButtonClick() {
  if (isPlayingAnimShow) return;
  if (settingPopup) settingPopup->OnOpen();
}

}  // namespace Quorvel::Dravik
