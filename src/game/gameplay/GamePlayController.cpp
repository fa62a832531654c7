#include "game/gameplay/GamePlayController.h"

#include <algorithm>

#include "game/actions/ActionController.h"
#include "game/ads/AAdManager.h"
#include "game/ads/AdManagerFactory.h"
#include "game/analytics/GameAnalytics.h"
#include "game/audio/SoundController.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/gameplay/StageController.h"
#include "game/gameplay/StoryStageController.h"
#include "game/gameplay/UiAccess.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/tween/Tweens.h"

namespace Quorvel::Dravik {

namespace {
// Real time a frame gives to building the next level ahead: well inside a frame's budget.
constexpr double kPrepareSecondsPerFrame = 0.001;
}  // namespace

GamePlayController::GamePlayController() = default;
GamePlayController::~GamePlayController() = default;

void GamePlayController::update() {
  // One budget a frame: the next level first, then the option buttons to come.
  if (PreparingLevel()) return void(preparedLevel->advance(kPrepareSecondsPerFrame));
  if (GameScreens* menu = detail::Hub(world()))
    if (ChooseStagePopup* options = menu->OptionPopup()) options->AdvanceButtons(kPrepareSecondsPerFrame);
}

void GamePlayController::PrepareLevel(const eng::AssetPtr<eng::Prefab>& levelResource) {
  eng::Resources* resources = GameContext::Of(world()).resources;
  if (!resources || !levelResource) return;
  if (preparedLevel && preparedLevel->prefab() == levelResource) return;
  preparedLevel = resources->begin_build(levelResource, world());
}

bool GamePlayController::PreparingLevel() const { return preparedLevel && !preparedLevel->done(); }

void GamePlayController::start() {
  if (!instance(world())) instance(world()) = this;
}

void GamePlayController::on_destroy() {
  // A destroyed controller must not stay reachable (tests and scene reloads build new ones).
  if (instance(world()) == this) instance(world()) = nullptr;
}

void GamePlayController::on_enable() {
  subscriptions().add(Signals::Get<WinEvent>(world()).AddListener<&GamePlayController::OnWin>(this));
  subscriptions().add(Signals::Get<LoseEvent>(world()).AddListener<&GamePlayController::OnLose>(this));
  subscriptions().add(
      Signals::Get<StartCurrentStageEvent>(world()).AddListener<&GamePlayController::OnLoadCurrentStage>(this));
  subscriptions().add(Signals::Get<StartLastIntroCurrentStageEvent>(world())
                          .AddListener<&GamePlayController::OnLoadCurrentLastIntroStage>(this));
  subscriptions().add(
      Signals::Get<FullscreenAdsHiddenEvent>(world()).AddListener<&GamePlayController::OnFullscreenAdsHidden>(this));
}

namespace {

void OpenComingSoon(eng::World& world) {
  if (GameScreens* menu = detail::Hub(world)) menu->OpenComingSoonPopup();
}

}  // namespace

bool GamePlayController::SelectLevel(int levelId) {
  const auto resource = Utils::LoadLevelResource(world(), levelId);
  if (!resource) {
    OpenComingSoon(world());
    return false;
  }
  if (!InstantiateLevel(resource, levelId)) return false;
  DoStartLevel();
  return true;
}

void GamePlayController::StartLevelWithResource(const eng::AssetPtr<eng::Prefab>& levelResource, int levelId) {
  if (InstantiateLevel(levelResource, levelId)) DoStartLevel();
}

bool GamePlayController::InstantiateLevel(const eng::AssetPtr<eng::Prefab>& levelResource, int levelId) {
  eng::Resources* resources = GameContext::Of(world()).resources;
  if (!levelResource || !resources) return false;
  // The new level is built inside an inactive holder first, so that one that cannot be built
  // leaves the level in play and the screens as they are instead of an empty screen.
  eng::Node& holder = world().create_node("LevelBeingBuilt");
  holder.set_active(false);
  // What was built ahead of this level is used; anything else prepared is dropped.
  const std::unique_ptr<eng::PrefabBuild> prepared = std::move(preparedLevel);
  eng::Node* root = prepared && prepared->prefab() == levelResource
                        ? resources->instantiate(*prepared, &holder)
                        : resources->instantiate(*levelResource, world(), &holder);
  LevelController* level = root ? root->get_component<LevelController>() : nullptr;
  if (!level) {
    world().destroy(holder);
    // The loader has said what is wrong with the resource; this says what the player gets instead.
    // The level the player is to play cannot start: the run has failed, whatever it shows instead.
    world().report_failure(levelResource->path,
                           root ? "/components: a level's root needs a LevelController"
                                : "/: the level cannot be built; the coming-soon popup opens instead");
    OpenComingSoon(world());
    return false;
  }
  if (GameScreens* menu = detail::Hub(world())) menu->HideAllUI();
  eng::Node& parent = transParentLevel ? *transParentLevel : node();
  // The level in play goes first, from the last child to the first; destruction takes effect at
  // the end of the frame, so the new instance below never meets the old one's components half-gone.
  for (std::size_t i = parent.child_count(); i-- > 0;)
    if (eng::Node* child = parent.child(i); child && !child->is_destroy_pending()) {
      // Its callbacks stay silent until it is gone, so none reaches the new level.
      if (auto* old = child->get_component<LevelController>()) SilenceLevelRun(*old, true);
      world().destroy(*child);
    }
  root->set_parent(&parent);  // active from here on: awake and enable run now
  world().destroy(holder);
  world().trace("level",
                eng::Value::object({{"id", eng::Value(levelId)}, {"resource", eng::Value(levelResource->path)}}));
  if (SoundController::instance(world())) SoundController::instance(world())->PlayBgCustomEpisode(levelId);
  currentLevel = level;
  level->SetLevelId(levelId);
  // As many fresh option buttons as the level's largest stage needs are built over the frames to come.
  if (GameScreens* menu = detail::Hub(world()))
    if (ChooseStagePopup* options = menu->OptionPopup()) {
      std::size_t most = 0;
      for (const auto& stage : level->lstStageController)
        if (const StageController* s = stage.get()) most = std::max(most, s->lstChooseItem.size());
      options->PrepareButtons(most);
    }
  // What only the replaced level used (its resource, its pictures) is let go.
  resources->release_unused();
  // The level after this one is parsed meanwhile, off the main thread, for when this one is won.
  Utils::PrefetchLevelResource(world(), levelId + 1);
  return true;
}

void GamePlayController::DoStartLevel() {
  LevelController* level = currentLevel.get();
  if (!level) return;
  Signals::Get<ShowProgressBarEvent>(world()).Dispatch(level->countStageShowInLevel, level->levelId);
  gameStatus = GameStatus::Playing;
  level->GameOn();
}

void GamePlayController::SilenceLevelRun(LevelController& level, bool muted) {
  // Timed steps still pending (a clip's outcome, an action's call back, a skip's fade) are dropped;
  // the actions' completions, from the kill-all or their own destruction, call no one back.
  eng::Node& root = level.node();
  for (ActionController* action : root.get_components_in_children<ActionController>(true)) {
    action->cancel_invoke();
    action->SetCallBacksMuted(muted);
  }
  for (ClipController* clip : root.get_components_in_children<ClipController>(true)) clip->stop_all_routines();
  for (StoryStageController* story : root.get_components_in_children<StoryStageController>(true)) {
    story->stop_all_routines();
    story->cancel_invoke();
  }
}

void GamePlayController::RestartCurrentLevel() {
  TaskUtil::RunInNextFrame(this, [this] {
    // The run being restarted completes its tweens, as a restart asks, without its callbacks
    // reaching the restarted run (an intro's end would open its options over it).
    const eng::Ref<LevelController> level = currentLevel;
    if (level) SilenceLevelRun(*level, true);
    eng::tweens(world()).kill_all(true);
    if (level) SilenceLevelRun(*level, false);
    DoStartLevel();
    Signals::Get<StartAnimationEvent>(world()).Dispatch();
  });
}

void GamePlayController::ReloadCurrentLevel() {
  if (LevelController* level = currentLevel.get()) SelectLevel(level->levelId);
}

namespace {

void EnterPlay(eng::World& world, bool showGame) {
  if (GameManager::instance(world)) GameManager::instance(world)->SetCurrentState(GameState::GamePlay);
  if (showGame)
    if (GameScreens* menu = detail::Hub(world)) menu->OnShowGame();
}

}  // namespace

void GamePlayController::StartPlayCurrentLevel() {
  LevelController* level = currentLevel.get();
  if (!level) return;
  EnterPlay(world(), true);
  level->StartPlayLevel();
}

void GamePlayController::StartLastIntro() {
  LevelController* level = currentLevel.get();
  if (!level) return;
  EnterPlay(world(), true);
  level->StartLastIntro();
}

void GamePlayController::StartPlayStoryAction() {
  LevelController* level = currentLevel.get();
  if (!level) return;
  EnterPlay(world(), false);
  if (ClipController* story = level->StoryActionClip()) story->OnPlayClip();
}

void GamePlayController::OnWin(bool isSaveHim) {
  GameManager* gm = GameManager::instance(world());
  if (!gm || gm->CurrentState() != GameState::GamePlay || gameStatus == GameStatus::Win) return;
  gameStatus = GameStatus::Win;
  LevelManager* levels = LevelManager::Instance(world());
  Level* level = levels ? levels->CurrentLevel() : nullptr;
  if (level) {
    if (GameScreens* menu = detail::Hub(world())) menu->OpenWinPopup(level->id, isSaveHim);
    LevelData& data = gm->levelData;
    if (data.LastWin < level->id) {
      data.LastWin = level->id;
      level->Win();
      Analytics::GameAnalytics::LogCompleteLevelToAF(world(), gm->GetCurrentLevelId());
    }
    if (data.LastProcessing < level->id + 1) {
      data.LastProcessing = level->id + 1;
      levels->UnlockLevel(level->id + 1);
    }
  }
  gm->SaveLevelData();
  Signals::Get<StopAnimationEvent>(world()).Dispatch();
  if (gm->IsTestApp && Utils::IsTestAutoRun(world())) Signals::Get<TestLevelWinEvent>(world()).Dispatch();
}

void GamePlayController::OnLose(bool isSaveHim) {
  GameManager* gm = GameManager::instance(world());
  if (!gm || gm->CurrentState() != GameState::GamePlay || gameStatus == GameStatus::Lose) return;
  gameStatus = GameStatus::Lose;
  gm->HandleUserFailCountChange();
  if (GameScreens* menu = detail::Hub(world())) {
    const LevelController* level = currentLevel.get();
    menu->OpenFailPopup(level && level->currentStage > 0, isSaveHim);
  }
  Signals::Get<StopAnimationEvent>(world()).Dispatch();
  if (gm->IsTestApp && Utils::IsTestAutoRun(world())) Signals::Get<TestLevelLoseEvent>(world()).Dispatch();
}

void GamePlayController::OnLoadCurrentStage() {
  LevelController* level = currentLevel.get();
  StageController* stage = level ? level->FindStage(level->currentStage) : nullptr;
  if (!stage) return;
  stage->OnStartStage();
  Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Normal);
  gameStatus = GameStatus::Playing;
}

void GamePlayController::OnLoadCurrentLastIntroStage() {
  LevelController* level = currentLevel.get();
  StageController* stage = level ? level->FindStage(level->currentStage) : nullptr;
  if (!stage) return;
  stage->StartLastIntroClip();
  Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Normal);
  gameStatus = GameStatus::Playing;
}

bool GamePlayController::IsIntersAdsEligible(Navigation navigation) {
  GameManager* gm = GameManager::instance(world());
  if (navigation != Navigation::NoWhere || !gm || gm->IsTestApp) return false;
  const double now = world().time();
  const int start = gm->GetTimeStartShowInters();
  if (now < start) return false;
  if (gm->lastTimeShowInters < start) {
    // The pacing clock starts now, ad or no ad.
    gm->SetLastTimeShowIntersAds();
  } else if (now - gm->lastTimeShowInters < gm->GetTimeStepShowInters()) {
    return false;
  }
  Ads::AAdManager* ads = AdManager();
  return ads && ads->IsInterstitialAdAvailable();
}

Ads::AAdManager* GamePlayController::AdManager() const {
  return adManager ? adManager : Ads::AdManagerFactory::GetAdManager(world());
}

void GamePlayController::ShowInterstitialAds() { static_cast<void>(ShowInterstitial()); }

bool GamePlayController::ShowInterstitial() {
  Ads::AAdManager* ads = AdManager();
  if (!ads || !ads->ShowInterstitialAds()) return false;
  Analytics::GameAnalytics::SendIntersApiCalledToAppsFlyer(world());
  return true;
}

void GamePlayController::HandleFinishStage(int nextStageId) {
  if (IsIntersAdsEligible(Navigation::NoWhere)) {
    gameStatus = GameStatus::StageWaiting;
    stageId = nextStageId;
    if (ShowInterstitial()) return;
    // Nothing was shown, so no hidden event will come to start the waiting stage: start it now.
    gameStatus = GameStatus::Playing;
  }
  if (!Utils::IsTestRepeat(world())) Signals::Get<StartNextStageEvent>(world()).Dispatch(nextStageId);
}

void GamePlayController::OnFullscreenAdsHidden() {
  if (gameStatus == GameStatus::StageWaiting) Signals::Get<StartNextStageEvent>(world()).Dispatch(stageId);
}

void GamePlayController::SetWatchedIntroEp() {
  const LevelController* level = currentLevel.get();
  if (level && GameManager::instance(world()))
    GameManager::instance(world())->SetWatchedStoryIntroOfLevel(level->levelId);
}

bool GamePlayController::HasWatchedIntroEp() const {
  const LevelController* level = currentLevel.get();
  return level && GameManager::instance(world()) &&
         GameManager::instance(world())->HasWatchedStoryIntroOfLevel(level->levelId);
}

}  // namespace Quorvel::Dravik
