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
    subscriptions().add(Signals::Get<StartNextStageEvent>().AddListener<&ClipController::OnStartNextStage>(this));
}

void ClipController::OnPlayClip() {
  if (GameManager::InTestApp()) Signals::Get<TestClipStartEvent>().Dispatch(id, clipType);
  eventStartCall.invoke();
  if (GameScreens* menu = detail::Hub()) menu->SetActiveSkipIntroEpButton(false);
}

void ClipController::OnEndClip() {
  if (GameManager::InTestApp()) Signals::Get<TestClipEndEvent>().Dispatch(id, clipType);
  SoundController* sound = SoundController::instance;
  switch (clipType) {
    case ClipType::StageIntro:
    case ClipType::LastIntro:
      if (StageController* stage = Stage()) stage->OnShowItemButtonEndIntro();
      if (sound) sound->PlaySfxFromList(sound->Ding, kDingVolume);
      break;
    case ClipType::Pass:
      Signals::Get<ChangeProgressBarEvent>().Dispatch(ProgressBarItemType::Pass);
      Signals::Get<ChooseSuccessItem>().Dispatch(id);
      if (nextStage && sound) sound->PlaySfxFromList(sound->StageSuccess, kStageSuccessVolume);
      TaskUtil::Schedule(
          this, [this] { SuccessStep(); }, kOutcomeDelaySeconds);
      break;
    case ClipType::Fail:
      Signals::Get<ChangeProgressBarEvent>().Dispatch(ProgressBarItemType::Fail);
      Signals::Get<ChooseFailItem>().Dispatch(id);
      TaskUtil::Schedule(
          this, [this] { FailureStep(); }, kOutcomeDelaySeconds);
      break;
    case ClipType::ResetStage:
      if (GameManager::instance && GameManager::instance->CurrentState() == GameState::LevelIntro) {
        if (GameScreens* menu = detail::Hub()) menu->OnShowMain();
      } else if (GamePlayController::instance) {
        GamePlayController::instance->StartPlayCurrentLevel();
      }
      break;
    case ClipType::ResetStory:
      if (GamePlayController::instance) GamePlayController::instance->StartPlayStoryAction();
      break;
    case ClipType::StoryAction:
      if (GamePlayController::instance) GamePlayController::instance->SetWatchedIntroEp();
      break;
  }
}

int ClipController::StageIndex() {
  const StageController* stage = Stage();
  const int current = GameManager::instance ? GameManager::instance->levelData.Current : 0;
  return (stage ? stage->id : 0) + 10 * current + 11;
}

namespace {

// Option-chosen report: only a stage index above every one reported before is reported and saved.
void ReportOptionChosen(int stageIndex, bool isSuccess) {
  GameManager* gm = GameManager::instance;
  if (!gm || stageIndex <= gm->levelData.playedStageIndex) return;
  gm->levelData.playedStageIndex = stageIndex;
  Analytics::GameAnalytics::LogOptionChoosingToAF(stageIndex, isSuccess);
  gm->SaveLevelData();
}

}  // namespace

void ClipController::SuccessStep() {
  const int stageIndex = StageIndex();
  ReportOptionChosen(stageIndex, true);
  if (GameManager* gm = GameManager::instance; gm && stageIndex > gm->levelData.MaxStageIndex) {
    gm->levelData.MaxStageIndex = stageIndex;
    Analytics::GameAnalytics::SendStageCompletionToAF(stageIndex);
    gm->SaveLevelData();
  }
  if (StageController* next = nextStage.get()) {
    Signals::Get<StopAnimationEvent>().Dispatch();
    if (GamePlayController::instance) GamePlayController::instance->HandleFinishStage(next->id);
  } else {
    Signals::Get<WinEvent>().Dispatch(isSaveHim);
  }
}

void ClipController::FailureStep() {
  ReportOptionChosen(StageIndex(), false);
  Signals::Get<LoseEvent>().Dispatch(isSaveHim);
}

void ClipController::OnStartNextStage(int stageId) {
  StageController* next = nextStage.get();
  if (!next || stageId != next->id) return;
  if (!isFadeNextStage) {
    NextStageStep();
    return;
  }
  if (GameScreens* menu = detail::Hub()) menu->FadeInPanel(1.0f);
  TaskUtil::Schedule(
      this,
      [this] {
        if (GameScreens* menu = detail::Hub()) menu->FadeOutPanel();
        NextStageStep();
      },
      kFadeNextStageSeconds);
}

void ClipController::NextStageStep() {
  GameScreens* menu = detail::Hub();
  const ChooseStagePopup* options = menu ? menu->OptionPopup() : nullptr;
  const int layouts = options ? options->LayoutCount() : 0;
  if (StageController* next = nextStage.get()) next->OnStartStage();
  // An intro with nothing to play ends inside OnStartStage and lays out its options: showing the
  // game screen must not close them again, or the player has nothing to choose.
  if (menu) menu->ShowGameScreen(!options || options->LayoutCount() == layouts);
  Signals::Get<StartAnimationEvent>().Dispatch();
}

}  // namespace Quorvel::Dravik
