/*
 * Runs the loading screen: after a short delay it sizes the main camera, pulses the title and
 * fills the bar, whose completion dispatches the finish event. on_enable() caches that event for
 * the later callbacks.
 */
#include "game/ui/UILoading.h"

#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/state/GameManager.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Slider.h"

namespace Quorvel::Dravik {

void UILoading::on_enable() { finishLoadingEvent = &Signals::Get<FinishLoadingEvent>(world()); }

void UILoading::start() {
  TaskUtil::Schedule(
      this, [this] { StartAnimations(); }, 0.01);
}

void UILoading::StartAnimations() {
  if (eng::Camera* camera = Utils::FindMainCamera(world()); camera && GameManager::instance(world()))
    camera->set_orthographic_size(GameManager::instance(world())->mainCameraOthorSize);
  eng::Tweens& t = eng::tweens(world());
  // The pulse loops without end, 1.2 s each way, so it has to be killed in on_destroy().
  if (gameTitle)
    tweenerGameTitle = t.local_scale(*gameTitle, detail::Uniform(1.1f), 1.2f)
                           .loops(-1, eng::LoopType::Yoyo)
                           .ease(eng::Ease::InOutQuad);
  // Without a bar no completion would ever come, so the event is sent at once.
  if (!loadingBar) {
    world().report_error(node().path(), "UILoading: no loading bar; the game starts without it");
    if (finishLoadingEvent) finishLoadingEvent->Dispatch();
    return;
  }
  loadingBar->set_value(0);
  // The quadratic ease starts slowly: halfway through the time the bar is a quarter full.
  t.value(*loadingBar, 1, Utils::LOADING_TIME).ease(eng::Ease::InQuad).on_complete([this] {
    if (finishLoadingEvent) finishLoadingEvent->Dispatch();
  });
}

void UILoading::on_destroy() {
  eng::Tweens& t = eng::tweens(world());
  if (t.is_playing(tweenerGameTitle)) t.kill(tweenerGameTitle);
  tweenerGameTitle = {};
}

}  // namespace Quorvel::Dravik
