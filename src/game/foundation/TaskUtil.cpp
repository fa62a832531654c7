/*
 * Builds delayed calls and alpha fades as coroutines that a component's routine runner resumes
 * frame by frame. The public functions only wrap their arguments and hand them to the coroutines
 * above them; Schedule and RunInNextFrame also start the routine, while the fades are returned for
 * the caller to start. A fade holds its target by Ref and must check it again after each wait,
 * before touching it. SecondsToString stands apart and only formats text.
 */
#include "game/foundation/TaskUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace Quorvel::Dravik {

namespace {

// The action is taken by value so that it lives in the coroutine frame until the wait is over; a
// reference could dangle by then.
eng::Routine DelayedCall(Callback action, double delaySeconds) {
  co_await eng::WaitSeconds{delaySeconds};
  if (action) action();
}

eng::Routine NextFrameCall(Callback action) {
  co_await eng::NextFrame{};
  if (action) action();
}

// Alpha access for the two kinds of target, so each fade is written once. The target is held by a
// Ref: a fade that outlives its image or group stops instead of writing through a dead pointer.
struct ImageAlpha {
  eng::Ref<eng::Image> target;
  [[nodiscard]] bool alive() const { return static_cast<bool>(target); }
  [[nodiscard]] float get() const { return target->color().a; }
  [[nodiscard]] double delta() const { return target->world().delta_time(); }
};
struct GroupAlpha {
  eng::Ref<eng::CanvasGroup> target;
  [[nodiscard]] bool alive() const { return static_cast<bool>(target); }
  [[nodiscard]] float get() const { return target->alpha(); }
  [[nodiscard]] double delta() const { return target->world().delta_time(); }
};

// Each step writes first and then adds the frame's delta, so the first write has alpha 0. With a
// time of 0 or less the loop is skipped: the target alpha and the callback come at once, without
// waiting a frame.
eng::Routine FadeInImage(ImageAlpha img, float target, float time, Callback callback) {
  if (!img.alive()) co_return;
  eng::Color kept = img.target->color();  // read once: later tints by others are overwritten
  const float targetAlpha = target;
  float currentTime = 0;
  while (currentTime < time) {
    kept.a = eng::lerp_clamped(0.0f, targetAlpha, currentTime / time);
    img.target->set_color(kept);
    currentTime += static_cast<float>(img.delta());
    co_await eng::NextFrame{};
    if (!img.alive()) co_return;
  }
  // The loop stops before progress 1 is written, so the exact target is set here.
  kept.a = targetAlpha;
  img.target->set_color(kept);
  if (callback) callback();
}

eng::Routine FadeInGroup(GroupAlpha group, float target, float time, Callback callback) {
  if (!group.alive()) co_return;
  const float targetAlpha = target;
  float currentTime = 0;
  while (currentTime < time) {
    group.target->set_alpha(eng::lerp_clamped(0.0f, targetAlpha, currentTime / time));
    currentTime += static_cast<float>(group.delta());
    co_await eng::NextFrame{};
    if (!group.alive()) co_return;
  }
  group.target->set_alpha(targetAlpha);
  if (callback) callback();
}

// Progress per frame of a fade-out. A duration of 0 or less finishes after one step; a negative
// duration would otherwise move the progress backwards and never finish.
float FadeOutStep(double delta, float time) { return time > 0 ? static_cast<float>(delta) / time : 1.0f; }

// Fades from the alpha found when the routine first runs. With time 1 and frames of 0.25 s it
// writes at t = 0, 0.25, 0.5 and 0.75, then ends at t = 1 with a quarter of the starting alpha
// still set.
eng::Routine FadeOutImage(ImageAlpha img, float time, Callback OnComplete) {
  if (!img.alive()) co_return;
  const float alpha = img.get();
  float t = 0;
  do {
    eng::Color c = img.target->color();  // read each step: only the alpha is ours
    c.a = eng::lerp_clamped(alpha, 0.0f, t);
    img.target->set_color(c);
    co_await eng::NextFrame{};
    // The image may have gone during the wait, and delta() below reads through it too.
    if (!img.alive()) co_return;
    t += FadeOutStep(img.delta(), time);
  } while (t < 1);
  if (OnComplete) OnComplete();
}

eng::Routine FadeOutGroup(GroupAlpha group, float time, Callback OnComplete) {
  if (!group.alive()) co_return;
  const float alpha = group.get();
  float t = 0;
  do {
    group.target->set_alpha(eng::lerp_clamped(alpha, 0.0f, t));
    co_await eng::NextFrame{};
    if (!group.alive()) co_return;
    t += FadeOutStep(group.delta(), time);
  } while (t < 1);
  if (OnComplete) OnComplete();
}

}  // namespace

eng::RoutineId TaskUtil::Schedule(eng::Component* host, Callback action, double delaySeconds) {
  if (!host) return {};
  return host->start_routine(DelayedCall(std::move(action), delaySeconds));
}

eng::RoutineId TaskUtil::RunInNextFrame(eng::Component* host, Callback action) {
  if (!host) return {};
  return host->start_routine(NextFrameCall(std::move(action)));
}

// Not a coroutine itself: the reference becomes a Ref before the coroutine frame is made, so the
// frame never keeps a bare reference to the image.
eng::Routine TaskUtil::FadeIn(eng::Image& image, float target, float timeSeconds, Callback callback) {
  return FadeInImage(ImageAlpha{eng::Ref<eng::Image>(&image)}, target, timeSeconds, std::move(callback));
}

eng::Routine TaskUtil::FadeOut(eng::Image& image, float timeSeconds, Callback OnComplete) {
  return FadeOutImage(ImageAlpha{eng::Ref<eng::Image>(&image)}, timeSeconds, std::move(OnComplete));
}

eng::Routine TaskUtil::FadeIn(eng::CanvasGroup& canvasGroup, float target, float timeSeconds, Callback callback) {
  return FadeInGroup(GroupAlpha{eng::Ref<eng::CanvasGroup>(&canvasGroup)}, target, timeSeconds, std::move(callback));
}

eng::Routine TaskUtil::FadeOut(eng::CanvasGroup& canvasGroup, float timeSeconds, Callback OnComplete) {
  return FadeOutGroup(GroupAlpha{eng::Ref<eng::CanvasGroup>(&canvasGroup)}, timeSeconds, std::move(OnComplete));
}

std::string TaskUtil::SecondsToString(double seconds) {
  // Whole seconds, truncated towards zero as a time span's components are.
  const auto total = static_cast<std::int64_t>(std::trunc(seconds));
  // Days are the only part without a modulo, so they grow freely: 3725 s gives 0 days, 1 hour, 2
  // minutes and 5 seconds.
  const std::int64_t days = total / 86400;
  const std::int64_t hours = total / 3600 % 24;
  const std::int64_t minutes = total / 60 % 60;
  const std::int64_t secs = total % 60;
  auto two = [](std::int64_t v) {
    char buf[24];
    // The sign is written apart from the padding, so -5 gives "-05"; "%02lld" alone would count
    // the sign as a digit place and give "-5".
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", static_cast<long long>(v < 0 ? -v : v));
    return std::string(buf);
  };
  const std::string text = std::to_string(days) + ":" + two(hours) + ":" + two(minutes) + ":" + two(secs);

  // Cut everything up to the last ':' before the first digit 1..9.
  std::size_t lastColon = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // 3725 s is "0:01:02:05" here; the first non-zero digit follows the colon at index 1, so
    // "01:02:05" is returned. With a day or more no colon comes first and the whole text stays.
    if (c >= '1' && c <= '9') return lastColon == std::string::npos ? text : text.substr(lastColon + 1);
    if (c == ':') lastColon = i;
  }
  // Reached only when every part is zero: the last part is kept, giving "00".
  return lastColon == std::string::npos ? text : text.substr(lastColon + 1);
}

}  // namespace Quorvel::Dravik
