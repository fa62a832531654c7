// Frame routines: C++20 coroutines hosted by a component, resumed by the frame loop after their wait.
//
//   eng::Routine Blink(Image& img) {
//     co_await eng::WaitSeconds{0.5};   // game time
//     co_await eng::NextFrame{};
//     eng::WaitUntil shown{[&] { return img.visible(); }};
//     co_await shown;
//     auto child = FadeIn(img);
//     co_await child;                    // runs on the same host until it has finished
//   }
//   component.start_routine(Blink(img));
//
// Condition waits and child routines are awaited as named locals: g++ 12 destroys a temporary with
// a destructor twice when it is the operand of co_await, so those awaits take lvalues only and the
// temporary form does not compile.
//
// A routine starts suspended and is move-only; once started its frame is owned by the host and is
// destroyed (locals' destructors run) when the routine ends or the host drops it. Frames are
// recycled through a pool (FramePool.h).
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/compat/Coroutine.h"
#include "platform/routine/FramePool.h"

namespace eng {

class Component;

// How long a suspended routine waits. Every wait lasts at least until the next frame.
struct WaitSeconds {
  double seconds = 0;
};  // game seconds
struct WaitRealSeconds {
  double seconds = 0;
};  // real (unscaled) seconds
struct NextFrame {};
struct WaitFrames {
  std::int64_t frames = 1;
};
struct WaitUntil {
  std::function<bool()> condition;
};

namespace detail {

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, Frames, Until, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;        // game or real seconds
  std::int64_t frame = 0;  // the frame at which the wait began (or the last frame to skip)
  std::function<bool()> condition;
  std::shared_ptr<bool> child_done;
};

struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

// Clock readings a routine needs while it suspends; set by the host before each resume.
struct RoutineClock {
  double game_time = 0;
  double real_time = 0;
  std::int64_t frame = 0;
};

}  // namespace detail

class Routine;

namespace detail {

struct RoutinePromise {
  WaitState wait;
  const RoutineClock* clock = nullptr;
  Component* host = nullptr;
  std::shared_ptr<bool> done = std::allocate_shared<bool>(FramePoolAllocator<bool>{}, false);
  std::exception_ptr error;

  // Frames come from the routine frame pool: starting a routine in steady play allocates nothing.
  static void* operator new(std::size_t size) { return FramePool::allocate(size); }
  static void operator delete(void* frame, std::size_t size) noexcept { FramePool::release(frame, size); }

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept {
    *done = true;
    return {};
  }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  // Plain waits touch only the scalars: resuming is the hot path, and a wait's leftovers from an
  // earlier condition or child are cleared only when there are any.
  void set_plain_wait(WaitKind kind, double until, std::int64_t frame) noexcept {
    wait.kind = kind;
    wait.until = until;
    wait.frame = frame;
    if (wait.condition) wait.condition = nullptr;
    if (wait.child_done) wait.child_done.reset();
  }
  Suspend await_transform(WaitSeconds w) {
    set_plain_wait(WaitKind::GameTime, clock->game_time + w.seconds, clock->frame);
    return {};
  }
  Suspend await_transform(WaitRealSeconds w) {
    set_plain_wait(WaitKind::RealTime, clock->real_time + w.seconds, clock->frame);
    return {};
  }
  Suspend await_transform(NextFrame) {
    set_plain_wait(WaitKind::Frames, 0, clock->frame + 1);
    return {};
  }
  Suspend await_transform(WaitFrames w) {
    set_plain_wait(WaitKind::Frames, 0, clock->frame + (w.frames < 1 ? 1 : w.frames));
    return {};
  }
  Suspend await_transform(WaitUntil& w) {
    // Taken out, not moved from: a moved-from std::function may keep its callable (libc++ copies a
    // small one), and the named local would hold the captures until the routine ends.
    wait = {WaitKind::Until, 0, clock->frame, std::exchange(w.condition, nullptr), {}};
    return {};
  }
  // Awaiting another routine starts it on the same host and waits until it has finished.
  Suspend await_transform(Routine& child);
};

}  // namespace detail

class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  Routine() = default;
  explicit Routine(detail::RoutineHandle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
  // Hands the frame over to a host; the Routine object is empty afterwards.
  detail::RoutineHandle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  detail::RoutineHandle handle_;
};

inline Routine detail::RoutinePromise::get_return_object() { return Routine(RoutineHandle::from_promise(*this)); }

// Handle to a started routine: can tell whether it is still running and stop it.
class RoutineId {
 public:
  RoutineId() = default;
  explicit RoutineId(std::shared_ptr<bool> done) : done_(std::move(done)) {}
  [[nodiscard]] bool running() const { return done_ && !*done_; }
  [[nodiscard]] const std::shared_ptr<bool>& done_flag() const { return done_; }

 private:
  std::shared_ptr<bool> done_;
};

}  // namespace eng
