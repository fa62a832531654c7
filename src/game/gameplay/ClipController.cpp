#include "game/gameplay/ClipController.h"

#include "game/analytics/GameAnalytics.h"
#include "game/audio/SoundController.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/gameplay/StageController.h"
#include "game/gameplay/UiAccess.h"
#include "game/state/GameManager.h"
#include "platform/core/Node.h"

namespace Quorvel::Dravik {

namespace {

// The pause between the end of an option's clip and its outcome (save, report, move on).
constexpr double kOutcomeDelaySeconds = 0.5;
// The fade panel covers the screen for this long while the next stage starts behind it.
constexpr double kFadeNextStageSeconds = 0.25;
constexpr float kDingVolume = 1.0f;
constexpr float kStageSuccessVolume = 1.3f;

}  // namespace

void ClipController::start() { FindStage(); }

void ClipController::FindStage() {
  if (eng::Node* parent = node().parent()) curentStage = parent->get_component<StageController>();
  stageLookedUp = true;
}

StageController* ClipController::Stage() {
  // A clip can end before its first frame (a clip with nothing to play, started in the frame its
  // level was built); it still belongs to its stage then.
  if (!stageLookedUp) FindStage();
  return curentStage.get();
}

void ClipController::on_enable() {
  if (nextStage)
    subscriptions().add(
        Signals::Get<StartNextStageEvent>(world()).AddListener<&ClipController::OnStartNextStage>(this));
}

void ClipController::OnPlayClip() {
  if (GameManager::InTestApp(world())) Signals::Get<TestClipStartEvent>(world()).Dispatch(id, clipType);
  eventStartCall.invoke();
  if (GameScreens* menu = detail::Hub(world())) menu->SetActiveSkipIntroEpButton(false);
}

void ClipController::OnEndClip() {
  if (GameManager::InTestApp(world())) Signals::Get<TestClipEndEvent>(world()).Dispatch(id, clipType);
  SoundController* sound = SoundController::instance(world());
  switch (clipType) {
    case ClipType::StageIntro:
    case ClipType::LastIntro:
      if (StageController* stage = Stage()) stage->OnShowItemButtonEndIntro();
      if (sound) sound->PlaySfxFromList(sound->Ding, kDingVolume);
      break;
    case ClipType::Pass:
      Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Pass);
      Signals::Get<ChooseSuccessItem>(world()).Dispatch(id);
      if (nextStage && sound) sound->PlaySfxFromList(sound->StageSuccess, kStageSuccessVolume);
      TaskUtil::Schedule(
          this, [this] { SuccessStep(); }, kOutcomeDelaySeconds);
      break;
    case ClipType::Fail:
      Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Fail);
      Signals::Get<ChooseFailItem>(world()).Dispatch(id);
      TaskUtil::Schedule(
          this, [this] { FailureStep(); }, kOutcomeDelaySeconds);
      break;
    case ClipType::ResetStage:
      if (GameManager::instance(world()) && GameManager::instance(world())->CurrentState() == GameState::LevelIntro) {
        if (GameScreens* menu = detail::Hub(world())) menu->OnShowMain();
      } else if (GamePlayController::instance(world())) {
        GamePlayController::instance(world())->StartPlayCurrentLevel();
      }
      break;
    case ClipType::ResetStory:
      if (GamePlayController::instance(world())) GamePlayController::instance(world())->StartPlayStoryAction();
      break;
    case ClipType::StoryAction:
      if (GamePlayController::instance(world())) GamePlayController::instance(world())->SetWatchedIntroEp();
      break;
  }
}

int ClipController::StageIndex() {
  const StageController* stage = Stage();
  const int current = GameManager::instance(world()) ? GameManager::instance(world())->levelData.Current : 0;
  return (stage ? stage->id : 0) + 10 * current + 11;
}

namespace {

// Option-chosen report: only a stage index above every one reported before is reported and saved.
void ReportOptionChosen(eng::World& world, int stageIndex, bool isSuccess) {
  GameManager* gm = GameManager::instance(world);
  if (!gm || stageIndex <= gm->levelData.playedStageIndex) return;
  gm->levelData.playedStageIndex = stageIndex;
  Analytics::GameAnalytics::LogOptionChoosingToAF(world, stageIndex, isSuccess);
  gm->SaveLevelData();
}

}  // namespace

void ClipController::SuccessStep() {
  const int stageIndex = StageIndex();
  ReportOptionChosen(world(), stageIndex, true);
  if (GameManager* gm = GameManager::instance(world()); gm && stageIndex > gm->levelData.MaxStageIndex) {
    gm->levelData.MaxStageIndex = stageIndex;
    Analytics::GameAnalytics::SendStageCompletionToAF(world(), stageIndex);
    gm->SaveLevelData();
  }
  if (StageController* next = nextStage.get()) {
    Signals::Get<StopAnimationEvent>(world()).Dispatch();
    if (GamePlayController::instance(world())) GamePlayController::instance(world())->HandleFinishStage(next->id);
  } else {
    Signals::Get<WinEvent>(world()).Dispatch(isSaveHim);
  }
}

void ClipController::FailureStep() {
  ReportOptionChosen(world(), StageIndex(), false);
  Signals::Get<LoseEvent>(world()).Dispatch(isSaveHim);
}

void ClipController::OnStartNextStage(int stageId) {
  StageController* next = nextStage.get();
  if (!next || stageId != next->id) return;
  if (!isFadeNextStage) {
    NextStageStep();
    return;
  }
  if (GameScreens* menu = detail::Hub(world())) menu->FadeInPanel(1.0f);
  TaskUtil::Schedule(
      this,
      [this] {
        if (GameScreens* menu = detail::Hub(world())) menu->FadeOutPanel();
        NextStageStep();
      },
      kFadeNextStageSeconds);
}

void ClipController::NextStageStep() {
  GameScreens* menu = detail::Hub(world());
  const ChooseStagePopup* options = menu ? menu->OptionPopup() : nullptr;
  const int layouts = options ? options->LayoutCount() : 0;
  if (StageController* next = nextStage.get()) next->OnStartStage();
  // An intro with nothing to play ends inside OnStartStage and lays out its options: showing the
  // game screen must not close them again, or the player has nothing to choose.
  if (menu) menu->ShowGameScreen(!options || options->LayoutCount() == layouts);
  Signals::Get<StartAnimationEvent>(world()).Dispatch();
}

}  // namespace Quorvel::Dravik
