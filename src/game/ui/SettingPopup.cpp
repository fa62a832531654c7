/*
 * Shows two switches whose state lives in SectionSettings and animates the content in and out. A
 * click writes the setting first, then updates the indicator node and, if there is one, the sound
 * controller. Closing with content finishes in the fade's completion, which clears isShow and
 * deactivates the node; opening cancels such a close first.
 */
#include "game/ui/SettingPopup.h"

#include "game/audio/SoundController.h"
#include "game/state/SectionSettings.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

void SettingPopup::OnOpen() {
  eng::Tweens& t = eng::tweens(world());
  t.kill(closeFade);
  t.kill(closeScale);
  closeFade = {};
  closeScale = {};
  Popup::OnOpen();
  isShow = true;
  if (content) {
    content->transform().set_local_scale(detail::Uniform(0.8f));
    t.local_scale(*content, detail::Uniform(1), 0.25f);
    detail::SetGroupAlpha(*content, 0);
    detail::FadeGroup(*content, 1, 0.25f, *this);
  }
  // Read anew on each opening, so a setting changed elsewhere in the meantime shows correctly.
  if (soundEnableObj) soundEnableObj->set_active(SectionSettings::SoundEnable(world()));
  if (musicEnableObj) musicEnableObj->set_active(SectionSettings::MusicEnable(world()));
}

void SettingPopup::OnSoundButtonClick() {
  const bool on = !SectionSettings::SoundEnable(world());
  SectionSettings::SetSoundEnable(world(), on);
  if (soundEnableObj) soundEnableObj->set_active(on);
  if (SoundController* sound = SoundController::instance(world())) {
    // The new state is applied before the click sound is requested, so that request is made under
    // it.
    sound->TurnSound(on);
    sound->PlayRandomSfx(sound->Button, 1.3f);
  }
}

void SettingPopup::OnMusicButtonClick() {
  const bool on = !SectionSettings::MusicEnable(world());
  SectionSettings::SetMusicEnable(world(), on);
  if (musicEnableObj) musicEnableObj->set_active(on);
  if (SoundController::instance(world())) SoundController::instance(world())->TurnMusicBackGround(on);
}

void SettingPopup::OnClose() {
  if (content) {
    // The z scale shrinks to 0 as well; OnOpen() resets all three axes before it grows the content
    // again.
    closeScale = eng::tweens(world()).local_scale(*content, {0.8f, 0.8f, 0}, 0.25f);
    closeFade = detail::FadeGroup(*content, 0, 0.25f, *this).on_complete([this] {
      isShow = false;
      closeFade = {};
      node().set_active(false);
    });
  } else {
    isShow = false;
  }
  Popup::OnClose();
}

}  // namespace Quorvel::Dravik
