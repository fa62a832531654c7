/*
 * Plays the click sound, scales the button to percentScale and back in two chained tweens, then
 * invokes the completion list.
 */
#include "game/ui/BaseButton.h"

#include "game/audio/SoundController.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Quorvel::Dravik {

void BaseButton::ButtonClick() {
  if (isAnimRun) return;
  if (!isbtnSound && SoundController::instance(world()))
    SoundController::instance(world())->PlayRandomSfx(SoundController::instance(world())->Button, 1.3f);
  isAnimRun = true;
  eng::Node& self = node();
  const eng::Vec3 rest = self.transform().local_scale();
  const float k = percentScale / 100.0f;
  eng::Tweens& t = eng::tweens(world());
  // Resting scale 1 at 110 percent goes to 1.1. The captured rest also brings back z, which this
  // tween takes to 0.
  t.local_scale(self, {rest.x * k, rest.y * k, 0}, 0.05f).bind(*this).on_complete([this, rest] {
    eng::tweens(world()).local_scale(node(), rest, 0.05f).bind(*this).on_complete([this] {
      isAnimRun = false;
      completedAnimCallback.invoke();
    });
  });
}

}  // namespace Quorvel::Dravik
