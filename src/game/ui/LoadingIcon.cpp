/*
 * Sets both icon nodes once, at start, skipping either one that is unassigned.
 */
#include "game/ui/LoadingIcon.h"

#include "platform/core/Node.h"

namespace Quorvel::Dravik {

void LoadingIcon::start() {
  if (androidLoadingIcon) androidLoadingIcon->set_active(true);
  if (iOSLoadingIcon) iOSLoadingIcon->set_active(false);
}

}  // namespace Quorvel::Dravik
