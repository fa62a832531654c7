// Marks a background node in level data; it has no fields and no behaviour of its own.
#pragma once
#include "platform/core/Component.h"

namespace Quorvel::Dravik {

class BackGroundController : public eng::Component {};

}  // namespace Quorvel::Dravik
