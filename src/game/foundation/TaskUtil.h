// Runs game code later on the main thread as frame routines of a host component: after a delay, on
// the next frame, or frame by frame while an alpha fades. A routine dies with its host (deactivated,
// destroyed, or told to stop all its routines) without running its remaining steps.
#pragma once
#include <string>

#include "game/foundation/Callback.h"
#include "platform/routine/Routine.h"

namespace eng {
class CanvasGroup;
class Component;
class Image;
}  // namespace eng

namespace Quorvel::Dravik {

class TaskUtil {
 public:
  TaskUtil() = delete;

  // Calls `action` once after `delaySeconds` of game time, never before the next frame. Nothing
  // happens when the host is null or its node is inactive.
  static eng::RoutineId Schedule(eng::Component* host, Callback action, double delaySeconds);
  // Calls `action` once on the next frame.
  static eng::RoutineId RunInNextFrame(eng::Component* host, Callback action);

  // Unstarted routine: the image's alpha from 0 up to `target` over `timeSeconds`, then `callback`.
  // The red, green and blue read at the start are written on every step.
  [[nodiscard]] static eng::Routine FadeIn(eng::Image& image, float target, float timeSeconds, Callback callback = {});
  // Unstarted routine: the image's alpha from its current value towards 0 over `timeSeconds`, then
  // `OnComplete`; the last alpha written is that of the last step before the end, not 0.
  [[nodiscard]] static eng::Routine FadeOut(eng::Image& image, float timeSeconds, Callback OnComplete = {});
  // The same two fades on a group alpha.
  [[nodiscard]] static eng::Routine FadeIn(eng::CanvasGroup& canvasGroup, float target, float timeSeconds,
                                           Callback callback = {});
  [[nodiscard]] static eng::Routine FadeOut(eng::CanvasGroup& canvasGroup, float timeSeconds, Callback OnComplete = {});

  // A time span as a short clock text with leading zero components cut: 5 s "05", 60 s "01:00",
  // one hour "01:00:00", one day "1:00:00:00". Fractions of a second are dropped.
  [[nodiscard]] static std::string SecondsToString(double seconds);
};

}  // namespace Quorvel::Dravik
