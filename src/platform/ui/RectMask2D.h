// Clips drawing and pointer hits of everything below its node to the node's rectangle.
#pragma once
#include "platform/core/Component.h"

namespace eng {

class RectMask2D : public Component {};

}  // namespace eng
