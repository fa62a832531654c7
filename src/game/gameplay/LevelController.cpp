/*
 * Sends level-wide start and replay requests to the right stage or clip. GameOn() sets the game
 * state and fires the authored start event, while the intro calls look up currentStage among the
 * stages that registered themselves. A request whose stage or clip is absent does nothing.
 */
#include "game/gameplay/LevelController.h"

#include "game/foundation/TaskUtil.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/StageController.h"
#include "game/gameplay/UiAccess.h"
#include "game/state/GameManager.h"
#include "platform/render/Camera.h"

namespace Quorvel::Dravik {

namespace {
// The level camera takes the main camera's size once the game manager has computed it.
constexpr double kCameraSizeDelaySeconds = 0.01;
}  // namespace

void LevelController::start() {
  TaskUtil::Schedule(
      this,
      [this] {
        // Camera and manager are looked up when the task runs, not when it is scheduled; the size
        // is copied once.
        if (eng::Camera* camera = cameraLevel.get(); camera && GameManager::instance(world()))
          camera->set_orthographic_size(GameManager::instance(world())->GetMainCameraOrthoSize());
      },
      kCameraSizeDelaySeconds);
}

// The state is set before the event, so whatever the event starts already sees it. A
// storyActionClip of another type than StoryAction counts as no story and gives LevelIntro.
void LevelController::GameOn() {
  const ClipController* story = storyActionClip.get();
  const bool hasStory = story && story->clipType == ClipType::StoryAction;
  if (GameManager::instance(world()))
    GameManager::instance(world())->SetCurrentState(hasStory ? GameState::StoryIntro : GameState::LevelIntro);
  eventStartCallStage.invoke();
}

// Matches ids rather than list positions, since the list follows awake order.
StageController* LevelController::FindStage(int stageId) const {
  for (const auto& stage : lstStageController)
    if (StageController* s = stage.get(); s && s->id == stageId) return s;
  return nullptr;
}

void LevelController::StartPlayLevel() {
  if (StageController* stage = FindStage(currentStage)) stage->StartIntroClip();
}

void LevelController::StartLastIntro() {
  if (StageController* stage = FindStage(currentStage)) stage->StartLastIntroClip();
}

void LevelController::StartStoryAction() {
  if (ClipController* story = storyActionClip.get()) story->OnPlayClip();
}

void LevelController::StartThenItroduction() { eventStartCallStage.invoke(); }

void LevelController::ActionHideAllUI() {
  if (GameScreens* menu = detail::Hub(world())) menu->HideAllUI();
}

}  // namespace Quorvel::Dravik
