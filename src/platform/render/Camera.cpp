#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/Screen.h"

namespace eng {

float Camera::aspect() const { return world().service<Screen>().aspect(); }

}  // namespace eng
