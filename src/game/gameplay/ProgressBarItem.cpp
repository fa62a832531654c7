/*
 * Swaps one image's sprite to show how its stage stands, and does nothing while no image is set.
 */
#include "game/gameplay/ProgressBarItem.h"

#include "platform/ui/Image.h"

namespace Quorvel::Dravik {

void ProgressBarItem::OnChangeValue(ProgressBarItemType type) {
  eng::Image* target = image.get();
  if (!target) return;
  switch (type) {
    case ProgressBarItemType::Normal: target->set_sprite(imageNormal); break;
    case ProgressBarItemType::Pass: target->set_sprite(imagePass); break;
    case ProgressBarItemType::Fail: target->set_sprite(imageFail); break;
  }
}

}  // namespace Quorvel::Dravik
