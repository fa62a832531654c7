/*
 * Animates the popup in and out, and starts the first level once the closing fade has ended.
 */
#include "game/ui/ComingSoonPopup.h"

#include "game/ui/Menu.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

void ComingSoonPopup::OnOpen() {
  Popup::OnOpen();
  if (ContentGO) detail::StandardEntrance(*this, *ContentGO);
}

void ComingSoonPopup::OnClose() {
  if (ContentGO) eng::tweens(world()).local_scale(*ContentGO, detail::Uniform(0.8f), 0.25f).ease(eng::Ease::OutExpo);
  // The base close waits for the fade's completion, so it does not cut the animation short.
  detail::FadeGroup(node(), 0, 0.25f, *this).on_complete([this] {
    Popup::OnClose();
    if (Menu::instance(world())) Menu::instance(world())->LoadTheFirstLevel();
  });
}

}  // namespace Quorvel::Dravik
