#include "game/foundation/Popup.h"

#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

// The trace records changes: closing a popup that is not open (the hub closes the option row on
// every switch to the game view) is no event.
void Popup::OnOpen() {
  const bool was_open = node().active_self();
  node().set_active(true);
  if (!was_open) TracePopup(true);
}

void Popup::OnClose() {
  const bool was_open = node().active_self();
  node().set_active(false);
  if (was_open) TracePopup(false);
}

bool Popup::IsOpening() const { return node().active_in_hierarchy(); }

void Popup::TracePopup(bool open) const {
  world().trace("popup", eng::Value::object({{"name", eng::Value(type_name())}, {"open", eng::Value(open)}}));
}

}  // namespace Quorvel::Dravik
