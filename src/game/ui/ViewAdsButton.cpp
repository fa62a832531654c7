/*
 * Switches the button's sprite and its two panels by ad availability, which it polls on the fixed
 * update while the node is active in the hierarchy.
 */
#include "game/ui/ViewAdsButton.h"

#include "game/foundation/Utils.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

namespace Quorvel::Dravik {

void ViewAdsButton::Init(bool adsAvaiable) {
  if (imageBut) imageBut->set_sprite(adsAvaiable ? spriteHasAds : spriteNoAds);
  if (panelHasAds) panelHasAds->set_active(adsAvaiable);
  if (panelNoAds) panelNoAds->set_active(!adsAvaiable);
}

void ViewAdsButton::fixed_update() {
  if (!node().active_in_hierarchy()) return;
  timeCounter += static_cast<float>(world().fixed_delta_time());
  if (timeCounter > timeStep) {
    // Restarts from 0 and drops the excess, so checks are slightly more than timeStep apart.
    timeCounter = 0;
    Init(Utils::RewardedAdsAvailable(world()));
  }
}

}  // namespace Quorvel::Dravik
