/*
 * Ties a stage to its level and passes play on to its clips. On awake it joins the list of the
 * level on its parent node; starting it makes it current, which is how the level later finds the
 * intro to replay.
 */
#include "game/gameplay/StageController.h"

#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/UiAccess.h"
#include "game/state/GameManager.h"
#include "platform/core/Node.h"

namespace Quorvel::Dravik {

void StageController::awake() {
  if (eng::Node* parent = node().parent()) levelController = parent->get_component<LevelController>();
  // A stage whose direct parent has no LevelController joins no list, so FindStage() can't return
  // it.
  if (LevelController* level = levelController.get()) level->lstStageController.emplace_back(this);
  // An option's clip is known by its place in the stage's list, whatever id the data holds.
  for (std::size_t i = 0; i < lstChooseItem.size(); ++i)
    if (ClipController* clip = lstChooseItem[i].clipControl.get()) clip->id = static_cast<int>(i);
}

void StageController::OnStartStage() {
  // Set before the event, so a StartPlayLevel() call made from it reaches this stage.
  if (LevelController* level = levelController.get()) level->currentStage = id;
  eventStartClip.invoke();
}

void StageController::StartIntroClip() {
  ClipController* clip = stageIntroClip.get();
  if (!clip || clip->clipType != ClipType::StageIntro) return;
  clip->OnPlayClip();
  if (GameManager::InTestApp(world())) Signals::Get<TestStageStartEvent>(world()).Dispatch(this);
}

void StageController::StartLastIntroClip() {
  ClipController* clip = lastIntroClip.get();
  if (!clip || clip->clipType != ClipType::LastIntro) return;
  clip->OnPlayClip();
}

void StageController::OnShowItemButtonEndIntro() {
  GameScreens* menu = detail::Hub(world());
  if (auto* popup = menu ? menu->OptionPopup() : nullptr) popup->OnInitListItemButton(lstChooseItem);
}

}  // namespace Quorvel::Dravik
