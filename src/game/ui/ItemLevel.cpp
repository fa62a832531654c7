/*
 * Shows one level's state and turns a press on it into a level change. UpdateDisplay copies the
 * level data, and OnItemPressed later decides from that copy, so an entry must be refreshed when
 * its level's state changes. The press arrives through the button's finished animation, goes to
 * the gameplay controller and then the level manager, and ends by telling the owning popup to
 * hide.
 */
#include "game/ui/ItemLevel.h"

#include <string>

#include "game/foundation/Popup.h"
#include "game/gameplay/GamePlayController.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/ui/BaseButton.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

namespace {
constexpr float kShakeDegrees = 3.5f;

void SetActive(const eng::Ref<eng::Node>& node, bool active) {
  if (node) node->set_active(active);
}
}  // namespace

void ItemLevel::start() {
  if (auto* button = node().get_component<BaseButton>()) {
    button->completedAnimCallback.add_listener([self = ref<ItemLevel>()] {
      if (self) self->OnItemPressed();
    });
  }
}

void ItemLevel::UpdateDisplay(const Level& data) {
  levelData = data;
  // Ids count from 0 and labels from 1, so id 4 reads "5".
  const std::string number = std::to_string(data.id + 1);
  for (const auto& label : {txtLevel, txtLevelDuring, txtLevelLock})
    if (label) label->set_text(number);
  // Tested before unlocked, so a level with both flags gets the in-progress look.
  if (data.inProgress) {
    SetActive(GOLock, false);
    SetActive(GOUnlock, false);
    SetActive(GODuring, true);
    if (GODuring)
      eng::tweens(world())
          .local_scale(*GODuring, detail::Uniform(1.1f), 1.0f)
          .loops(-1, eng::LoopType::Yoyo)
          .ease(eng::Ease::Linear);
  } else if (data.unlocked) {
    SetActive(GOLock, false);
    SetActive(GOUnlock, true);
    SetActive(GODuring, false);
    if (coverLevel && imageLevel) imageLevel->set_sprite(coverLevel);
  } else {
    SetActive(GOLock, true);
    SetActive(GOUnlock, false);
    SetActive(GODuring, false);
  }
}

void ItemLevel::OnItemPressed() {
  const int current = GameManager::instance(world()) ? GameManager::instance(world())->levelData.Current : -1;
  // Pressing the current level changes nothing and only closes the browser.
  if (levelData.id != current) {
    if (!levelData.unlocked) return ShakeLocked();
    // The level manager is told only when the controller accepts the level; the browser closes
    // either way.
    if (GamePlayController::instance(world()) && GamePlayController::instance(world())->SelectLevel(levelData.id) &&
        LevelManager::instance(world()))
      LevelManager::instance(world())->UpdateCurrentLevel(levelData.id);
  }
  if (popup) popup->OnSelectLevelInLevelPopup();
}

void ItemLevel::ShakeLocked() {
  // The locked look wobbles: the tap was heard, the level stays shut.
  if (!GOLock) return;
  eng::Node& look = *GOLock;
  eng::Tweens& t = eng::tweens(world());
  // Repeated taps restart the wobble instead of stacking a second one on it.
  t.kill_target(look);
  look.transform().set_local_rotation({0, 0, -kShakeDegrees});
  // Five swings of 0.06 s take 0.3 s. An odd count ends tilted, so the completion sets the look
  // upright again.
  t.rotate(look, {0, 0, kShakeDegrees}, 0.06f)
      .loops(5, eng::LoopType::Yoyo)
      .ease(eng::Ease::InOutSine)
      .on_complete([self = ref<ItemLevel>()] {
        if (self && self->GOLock) self->GOLock->transform().set_local_rotation({0, 0, 0});
      });
}

}  // namespace Quorvel::Dravik
