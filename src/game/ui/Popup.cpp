/*
 * Opens and closes a popup by switching its own node on or off, then traces the change with the
 * popup's type name; without a current world the trace is skipped.
 */
#include "game/ui/Popup.h"

#include "game/platform/GamePlatform.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

void Popup::OnOpen() {
  node().set_active(true);
  TracePopup(true);
}

void Popup::OnClose() {
  node().set_active(false);
  TracePopup(false);
}

bool Popup::IsOpening() const { return node().active_in_hierarchy(); }

void Popup::TracePopup(bool open) const {
  if (eng::World* world = GamePlatform::Current().world)
    world->trace("popup", eng::Value::object({{"name", eng::Value(type_name())}, {"open", eng::Value(open)}}));
}

}  // namespace Quorvel::Dravik
