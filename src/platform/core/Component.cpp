/*
 * Drives a component through awake, enable, start, disable and destroy, and runs its coroutines
 * and delayed calls. Flags record which hooks have run, so each drive_ step can be repeated or
 * skipped as the component is switched on and off. Routines and invokes wait in two vectors that
 * resume_routines and run_invokes walk with the current time and frame. The code they call may
 * start or cancel others, so entries are marked or emptied in place and swept at the end of a
 * pass.
 */
#include "platform/core/Component.h"

#include <algorithm>
#include <exception>

#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace eng {

Component::Component() = default;

Component::~Component() {
  for (auto& slot : routines_) destroy_slot(slot);
}

World& Component::world() const { return node_->world(); }

std::string_view Component::type_name() const { return type_ ? std::string_view(type_->name) : "Component"; }

bool Component::is_active_and_enabled() const {
  return node_ && enabled_ && node_->active_in_hierarchy() && !destroy_pending_;
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is kept even when no hook may run now.
  if (!node_ || !node_->active_in_hierarchy() || destroy_pending_) return;
  const World::HookScope hooks(world());
  if (enabled && !enable_called_) {
    if (!awoken_) drive_awake();
    // awake() may have switched the component or its node off again, so both are tested once more.
    if (enabled_ && node_->active_in_hierarchy()) drive_enable();
  } else if (!enabled && enable_called_) {
    drive_disable();
  }
}

void Component::drive_awake() {
  awoken_ = true;
  awake();
}

void Component::drive_enable() {
  enable_called_ = true;
  // A component that has not started joins the update list in drive_start, not here. start_queued_
  // keeps repeated switching from queueing it twice.
  if (!started_) {
    if (!start_queued_) {
      start_queued_ = true;
      world().queue_start(*this);
    }
  } else {
    world().add_updatable(*this);
  }
  on_enable();
}

void Component::drive_disable() {
  enable_called_ = false;
  world().remove_updatable(*this);
  on_disable();
  // Released after on_disable, so the hook still has its subscriptions.
  subscriptions_.release_all();
}

void Component::drive_start() {
  // Cleared before the test, so a component disabled while it waited is queued again by its next
  // drive_enable.
  start_queued_ = false;
  if (started_ || !is_active_and_enabled()) return;  // started again when next enabled
  started_ = true;
  world().add_updatable(*this);
  start();
}

void Component::drive_destroy() {
  if (enable_called_) drive_disable();
  drop_timers();
  if (awoken_) on_destroy();
  // Catches subscriptions made outside an enabled period or during on_destroy, which drive_disable
  // did not release.
  subscriptions_.release_all();
  world().forget(*this);
}

// --- routines ---

void Component::destroy_slot(Slot& slot) {
  if (!slot.handle) return;
  *slot.handle.promise().done = true;
  // The promise lives in the coroutine frame, so its done flag has to be set before the frame
  // goes.
  slot.handle.destroy();
  slot.handle = {};
}

void Component::register_with_timers() {
  if (timer_registered_) return;
  timer_registered_ = true;
  world().add_timer_host(*this);
}

// Runs the routine up to its first suspension before returning. An empty id means nothing was
// started.
RoutineId Component::start_routine(Routine routine) {
  if (!routine.valid() || !node_ || !node_->active_in_hierarchy() || destroy_pending_) return {};
  const World::HookScope hooks(world());
  detail::RoutineHandle h = routine.release();
  // Both are needed before the first resume: await_transform reads them when the routine awaits a
  // child.
  h.promise().clock = &world().clock_;
  h.promise().host = this;
  // Taken before the resume, which may finish the routine and destroy the promise.
  RoutineId id(h.promise().done);
  routines_.push_back(Slot{h});
  register_with_timers();
  resume_slot(routines_.size() - 1);
  return id;
}

void Component::resume_slot(std::size_t index) {
  // A copy, since the routine may start others and move the slots while it runs.
  detail::RoutineHandle h = routines_[index].handle;  // not const: older libc++ resumes non-const only
  routines_[index].running = true;
  h.resume();
  Slot& slot = routines_[index];  // the vector may have grown meanwhile
  slot.running = false;
  // A routine dropped while it ran could not be destroyed then; it is destroyed here, once it has
  // suspended.
  if (h.done() || slot.dropped) finish_slot(slot);
}

void Component::finish_slot(Slot& slot) {
  const detail::RoutineHandle h = slot.handle;
  // The error is read and reported before destroy_slot frees the promise that holds it.
  if (h.done() && h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      world().report_error(node_->path(), std::string("routine failed: ") + e.what());
    } catch (...) {
      world().report_error(node_->path(), "routine failed");
    }
  }
  destroy_slot(slot);
}

void Component::stop_all_routines() {
  for (auto& slot : routines_) {
    // A running routine may be the caller, and its frame cannot be destroyed beneath it; the mark
    // leaves that to whoever resumed it.
    slot.dropped = true;
    if (!slot.running) destroy_slot(slot);
  }
}

std::size_t Component::routine_count() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const Slot& s) { return s.handle && !s.dropped; }));
}

void Component::resume_routines(const detail::RoutineClock& clock) {
  using detail::WaitKind;
  std::size_t finished = 0;
  // The size is read again each round, so routines started during the pass are visited too.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Slot& slot = routines_[i];
    if (!slot.handle) {
      ++finished;
      continue;
    }
    if (slot.dropped || slot.running) continue;
    auto& w = slot.handle.promise().wait;
    bool due = false;
    switch (w.kind) {
      // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0, yet end
      // a wait until 1.0.
      case WaitKind::GameTime: due = clock.frame > w.frame && clock.game_time + 1e-9 >= w.until; break;
      case WaitKind::RealTime: due = clock.frame > w.frame && clock.real_time + 1e-9 >= w.until; break;
      // Here w.frame is the first frame that may resume; the timed, condition and child waits need
      // a frame after it.
      case WaitKind::Frames: due = clock.frame >= w.frame; break;
      case WaitKind::Until: due = clock.frame > w.frame && (!w.condition || w.condition()); break;
      case WaitKind::Child: due = clock.frame > w.frame && (!w.child_done || *w.child_done); break;
      case WaitKind::None: due = true; break;
    }
    if (!due) continue;
    // resume_slot, inlined: this is the per-routine cost of every frame.
    detail::RoutineHandle h = slot.handle;
    slot.running = true;
    h.resume();
    Slot& after = routines_[i];  // the vector may have grown meanwhile
    after.running = false;
    if (h.done() || after.dropped) [[unlikely]] {
      finish_slot(after);
      ++finished;
    }
  }
  // Finished slots are swept only when there are some and no routine is mid-resume above us.
  if (finished > 0 && std::none_of(routines_.begin(), routines_.end(), [](const Slot& s) { return s.running; }))
    std::erase_if(routines_, [](const Slot& s) { return !s.handle; });
}

// The child starts at once, inside the parent's own resume. The parent waits on its done flag and
// continues in a later frame even if the child has already finished: awaited in frame 10, it
// resumes in frame 11 at the earliest.
detail::RoutinePromise::Suspend detail::RoutinePromise::await_transform(Routine& child) {
  const RoutineId id = host->start_routine(std::move(child));
  wait = {WaitKind::Child, 0, clock->frame, {}, id.done_flag()};
  return {};
}

// --- invokes ---

void Component::invoke(std::string_view method, double delay) { invoke_repeating(method, delay, 0); }

void Component::invoke_repeating(std::string_view method, double delay, double rate) {
  schedule_invoke(method, nullptr, delay, rate);
}

void Component::schedule_invoke(std::string_view method, Member member, double delay, double rate) {
  if (!node_) return;
  const World& w = world();
  // Negative times count as zero, and a zero rate means a single call. The stored frame holds even
  // a zero delay back until a later frame.
  invokes_.push_back(Invoke{std::string(method), member, w.time() + std::max(0.0, delay), std::max(0.0, rate),
                            w.frame_count(), false});
  register_with_timers();
}

void Component::cancel_invoke() {
  // Only marked: the caller may be a method that run_invokes is calling, and erasing would shift
  // the entries under its loop.
  for (auto& inv : invokes_) inv.cancelled = true;
}

void Component::cancel_invoke(std::string_view method) {
  for (auto& inv : invokes_)
    if (!inv.member && inv.method == method) inv.cancelled = true;
}

void Component::cancel_member_invoke(Member member) {
  for (auto& inv : invokes_)
    if (inv.member == member) inv.cancelled = true;
}

bool Component::is_invoking() const {
  return std::any_of(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return !i.cancelled; });
}

CallResult Component::call_method(std::string_view method, const Value& arg) {
  const MethodFn* fn = type_ ? type_->find_method(method) : nullptr;
  if (!fn) return {std::string(type_name()) + " has no method '" + std::string(method) + "'"};
  return (*fn)(*this, arg);
}

void Component::run_invokes(double now, std::int64_t frame) {
  const Ref<Component> self(this);
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled || frame <= invokes_[i].frame || now + 1e-9 < invokes_[i].due) continue;
    // Copied out, because the called method may schedule more invokes and move the vector's
    // storage.
    const std::string method = invokes_[i].method;
    const Member member = invokes_[i].member;
    if (invokes_[i].rate > 0) {
      // Counted from the last due time, not from now, so lateness does not add up: due at 1.0 with
      // rate 0.5 and run at 1.2, it is next due at 1.5. Storing the frame limits an entry to one
      // call a frame, even when it is several periods behind.
      invokes_[i].due += invokes_[i].rate;
      invokes_[i].frame = frame;
    } else {
      invokes_[i].cancelled = true;
    }
    if (member) {
      (this->*member)();
    } else if (CallResult called = call_method(method); !called) {
      world().report_error(node_->path(), "invoke: " + called.error);
      // Stops a repeating invoke from reporting the same failure every period.
      cancel_invoke(method);
    }
    // The call may have destroyed this component; no member may be touched after that.
    if (!self) return;
  }
  std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

void Component::drop_timers() {
  stop_all_routines();
  cancel_invoke();
}

}  // namespace eng
