#include "game/ui/NoAdsPopup.h"

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace Quorvel::Dravik {

void NoAdsPopup::Show(Callback callback) { start_routine(ShowRoutine(std::move(callback))); }

eng::Routine NoAdsPopup::ShowRoutine(Callback callback) {
  eng::Tweens& t = eng::tweens(world());
  if (imageBg) t.fade(*imageBg, 0.9f, 0.3f);
  co_await eng::WaitSeconds{timeShowed};
  auto finish = [this, callback] {
    node().set_active(false);
    if (callback) callback();
  };
  if (imageBg) {
    // The callback is held by the popup component, not the tween (whose callback space is small).
    pendingHide = finish;
    t.fade(*imageBg, 0.3f, 0.2f).bind(*this).on_complete([this] {
      auto run = std::move(pendingHide);
      pendingHide = nullptr;
      if (run) run();
    });
  } else {
    finish();
  }
}

}  // namespace Quorvel::Dravik
