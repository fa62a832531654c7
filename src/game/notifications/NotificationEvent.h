// A handler list raised by the notification types (the manager's delivered and expired events, the
// platform's received event); see HandlerList for adding and raising.
#pragma once
#include "game/foundation/HandlerList.h"

namespace Quorvel::Notifications {

template <class Arg>
using NotificationEvent = Dravik::HandlerList<Arg>;

}  // namespace Quorvel::Notifications
