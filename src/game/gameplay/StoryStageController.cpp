/*
 * Runs the story stage that comes before a level's intro. The start step gathers the actions under
 * the authored parents; starting the stage resets them and fires either storyStartEvent or, after
 * switching to the LevelIntro state, levelStartEvent. A skip stops tweens and actions, then
 * reaches the same LevelIntro ending through two timed steps, with the fade panel covering the
 * change.
 */
#include "game/gameplay/StoryStageController.h"

#include "game/actions/ActionController.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/UiAccess.h"
#include "game/state/GameManager.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Quorvel::Dravik {

namespace {
constexpr double kSkipFadeDelaySeconds = 0.1;
constexpr double kSkipFadeOutSeconds = 0.5;
}  // namespace

void StoryStageController::awake() {
  id = Utils::STORY_STAGE_ID;
  if (eng::Node* parent = node().parent()) levelController = parent->get_component<LevelController>();
}

void StoryStageController::start() {
  for (const auto& parent : lstGoParentAction) {
    const eng::Node* p = parent.get();
    if (!p) continue;
    // Only direct children are searched; an action nested deeper is neither reset nor stopped by
    // this stage.
    for (std::size_t i = 0; i < p->child_count(); ++i)
      if (ActionController* action = p->child(i)->get_component<ActionController>())
        lstActionIntro.emplace_back(action);
  }
}

void StoryStageController::on_enable() {
  subscriptions().add(
      Signals::Get<SkipIntroEpEvent>(world()).AddListener<&StoryStageController::OnSkipIntroButtonEvent>(this));
}

void StoryStageController::OnStartStage() {
  for (const auto& action : lstActionIntro)
    if (ActionController* a = action.get()) a->ResetAction();
  // With no GamePlayController the intro counts as not watched, so the story plays.
  const bool watched =
      GamePlayController::instance(world()) && GamePlayController::instance(world())->HasWatchedIntroEp();
  if (!watched || Utils::IsTestRepeatStoryIntro(world())) {
    storyStartEvent.invoke();
    return;
  }
  // The state changes before the event, so levelStartEvent handlers already run in LevelIntro.
  if (GameManager::instance(world())) GameManager::instance(world())->SetCurrentState(GameState::LevelIntro);
  levelStartEvent.invoke();
}

void StoryStageController::OnSkipIntroButtonEvent() {
  eng::tweens(world()).kill_all(false);
  for (const auto& action : lstActionIntro)
    if (ActionController* a = action.get()) a->StopAction();
  // The fade-in comes 0.1 s after the skip and InvokeOnfadeOut 0.5 s after that, so the level
  // intro starts about 0.6 s after the button.
  TaskUtil::Schedule(
      this,
      [this] {
        if (GameScreens* menu = detail::Hub(world())) menu->FadeInPanel(1.0f);
        invoke(&StoryStageController::InvokeOnfadeOut, kSkipFadeOutSeconds);
      },
      kSkipFadeDelaySeconds);
}

void StoryStageController::InvokeOnfadeOut() {
  // Without a hub only the fade is left out; the state change and the event still happen.
  if (GameScreens* menu = detail::Hub(world())) menu->FadeOutPanel();
  if (GameManager::instance(world())) GameManager::instance(world())->SetCurrentState(GameState::LevelIntro);
  levelStartEvent.invoke();
}

}  // namespace Quorvel::Dravik
