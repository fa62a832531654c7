// The sound and music switches.
#pragma once
#include "game/foundation/Popup.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Node;
}

namespace Quorvel::Dravik {

class SettingPopup : public Popup {
 public:
  void OnOpen() override;
  // The popup goes at once; its content fades out over 0.25 s, then isShow is cleared.
  void OnClose() override;
  void OnSoundButtonClick();
  void OnMusicButtonClick();

  [[nodiscard]] bool IsShow() const { return isShow; }

  eng::Ref<eng::Node> soundEnableObj;  // shown while sound is on
  eng::Ref<eng::Node> musicEnableObj;  // shown while music is on
  eng::Ref<eng::Node> content;         // with a group alpha

 private:
  bool isShow = false;
  // The closing tweens, stopped by a reopen: the fade would close the new popup, the shrink would
  // fight its grow.
  eng::TweenId closeFade;
  eng::TweenId closeScale;
};

}  // namespace Quorvel::Dravik
