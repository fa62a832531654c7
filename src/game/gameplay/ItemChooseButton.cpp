/*
 * Carries one option from press to clip start. A press shrinks and dims the button, a release
 * restores it, and a click claims the popup through firstChoiceTaken before a short growth tween
 * runs. When that tween ends, the button locks the popup with isClick, reports its ID to it and
 * fires the clip's eventStartCall. The sizes are all factors of the scale captured in start().
 */
#include "game/gameplay/ItemChooseButton.h"

#include "game/audio/SoundController.h"
#include "game/foundation/Signals.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/state/GameManager.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace Quorvel::Dravik {

namespace {
constexpr float kPressSeconds = 0.05f;
// Adds to kPressSeconds: the popup locks 0.05 + 0.05 = 0.1 s after the click, and firstChoiceTaken
// covers that gap.
constexpr float kChosenDelaySeconds = 0.05f;
constexpr float kButtonVolume = 1.3f;

void SetActive(const eng::Ref<eng::Node>& node, bool active) {
  if (eng::Node* n = node.get()) n->set_active(active);
}
}  // namespace

void ItemChooseButton::start() {
  SetActive(maskBlur, false);
  SetActive(FailCollect, false);
  SetActive(SuccessCollect, false);
  // The picture is read once here, so chooseItem has to be filled before start() runs.
  if (eng::Image* picture = currentImage.get()) {
    picture->set_sprite(chooseItem.spriteItem);
    picture->set_native_size();
  }
  // Presses and growth multiply this stored scale, not the current one, so repeated taps don't add
  // up: from 1 the button goes to 0.92, back to 1, then to 1.07.
  originalScale = node().transform().local_scale();
  isTweening = false;
}

void ItemChooseButton::on_pointer_down(const eng::PointerEvent& /*event*/) {
  const ChooseStagePopup* popup = currentPopup.get();
  if (!popup || popup->isClick || isTweening) return;
  OnItemUnSelected();
}

void ItemChooseButton::on_pointer_up(const eng::PointerEvent& /*event*/) {
  const ChooseStagePopup* popup = currentPopup.get();
  if (!popup || popup->isClick) return;
  isTweening = true;
  SetActive(maskBlur, false);
  eng::tweens(world()).local_scale(node(), originalScale, kPressSeconds).on_complete([this] { isTweening = false; });
}

void ItemChooseButton::on_pointer_click(const eng::PointerEvent& /*event*/) {
  ChooseStagePopup* popup = currentPopup.get();
  // One tap, one choice: a second option tapped before the first choice has locked the popup
  // (0.1 s later) is ignored instead of starting a second clip.
  if (!popup || popup->isClick || popup->firstChoiceTaken) return;
  popup->firstChoiceTaken = true;
  Choose();
}

void ItemChooseButton::OnItemUnSelected() {
  isTweening = true;
  SetActive(maskBlur, true);
  eng::tweens(world())
      .local_scale(node(), originalScale * Utils::CHOOSE_OPTION_SMALL_COEFFICIENT, kPressSeconds)
      .on_complete([this] { isTweening = false; });
}

void ItemChooseButton::OnChooseFail() { SetActive(FailCollect, true); }

void ItemChooseButton::OnChooseSuccess() { SetActive(SuccessCollect, true); }

void ItemChooseButton::Test_ActiveItem() {
  node().transform().set_local_scale(originalScale * Utils::CHOOSE_OPTION_BIG_COEFFICIENT);
}

void ItemChooseButton::Choose() {
  isTweening = true;
  eng::tweens(world())
      .local_scale(node(), originalScale * Utils::CHOOSE_OPTION_BIG_COEFFICIENT, kPressSeconds)
      .delay(kChosenDelaySeconds)
      .on_complete([this] { OnChosenTweenDone(); });
  // Sent at the click itself, about 0.1 s before the clip's own start event fires.
  if (GameManager::InTestApp(world()) && Utils::IsTestTimer(world()))
    if (const ClipController* clip = chooseItem.clipControl.get())
      Signals::Get<TestClipStartEvent>(world()).Dispatch(clip->id, clip->clipType);
}

// The popup is locked before it hears of the choice, and the clip starts last. If the popup is
// gone by now, the lock and report are skipped but the clip still starts.
void ItemChooseButton::OnChosenTweenDone() {
  isTweening = false;
  if (SoundController* sound = SoundController::instance(world())) sound->PlayRandomSfx(sound->Button, kButtonVolume);
  ChooseStagePopup* popup = currentPopup.get();
  if (popup) popup->isClick = true;
  SetActive(maskBlur, false);
  if (popup) popup->HandleOnItemClicked(ID);
  if (ClipController* clip = chooseItem.clipControl.get()) clip->eventStartCall.invoke();
}

}  // namespace Quorvel::Dravik
