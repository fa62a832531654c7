/*
 * Evaluates one easing curve out of line through the shared inline switch.
 */
#include "platform/tween/Ease.h"

#include "platform/tween/EaseCurves.h"

namespace eng {

float evaluate(Ease ease, float t) { return detail::ease_curve(ease, t); }

}  // namespace eng
