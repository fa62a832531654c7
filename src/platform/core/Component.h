// Base of every behaviour: life-cycle hooks called by the engine in a fixed order, frame routines
// and timed invokes that end with their host.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <type_traits>

#include "platform/core/Check.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Connection.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace eng {

class Node;
class World;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  [[nodiscard]] Node& node() const { return *node_; }
  [[nodiscard]] World& world() const;

  [[nodiscard]] bool enabled() const { return enabled_; }
  // Disabling calls the disable hook but keeps routines and invokes running.
  void set_enabled(bool enabled);
  [[nodiscard]] bool is_active_and_enabled() const;

  // Runs the routine at once up to its first wait, then once per frame after each wait. Does
  // nothing (and returns an empty id) when this component's node is not active.
  RoutineId start_routine(Routine routine);
  // Drops every routine of this component; none of them runs another step.
  void stop_all_routines();
  [[nodiscard]] std::size_t routine_count() const;

  // Calls the registered method `method` after `delay` game seconds (then every `rate` seconds when
  // repeating). An unknown method is reported as an error when it comes due.
  void invoke(std::string_view method, double delay);
  void invoke_repeating(std::string_view method, double delay, double rate);
  void cancel_invoke();
  void cancel_invoke(std::string_view method);
  // The same with one of this component's own member functions: the compiler checks the name, so
  // code never schedules a method that does not exist. Cancelled by the same member function.
  template <class T>
  void invoke(void (T::*method)(), double delay) {
    invoke_repeating(method, delay, 0);
  }
  template <class T>
  void invoke_repeating(void (T::*method)(), double delay, double rate) {
    static_assert(std::is_base_of_v<Component, T>, "a member function of a component");
    if (!ENG_CHECK(dynamic_cast<T*>(this), "invoke: the member function is of another component type")) return;
    schedule_invoke({}, static_cast<Member>(method), delay, rate);
  }
  template <class T>
  void cancel_invoke(void (T::*method)()) {
    cancel_member_invoke(static_cast<Member>(method));
  }
  [[nodiscard]] bool is_invoking() const;

  // Calls a registered method at once; refused (with why) when this type has no such method or the
  // argument does not convert to its parameter.
  CallResult call_method(std::string_view method, const Value& arg = {});

  [[nodiscard]] const ComponentType* type() const { return type_; }
  [[nodiscard]] std::string_view type_name() const;
  void set_type(const ComponentType* type) { type_ = type; }

  [[nodiscard]] bool is_destroy_pending() const { return destroy_pending_; }
  [[nodiscard]] bool awoken() const { return awoken_; }
  [[nodiscard]] bool started() const { return started_; }
  [[nodiscard]] const LifeToken& life_token() const { return life_; }
  template <class T = Component>
  [[nodiscard]] Ref<T> ref() {
    return Ref<T>(static_cast<T*>(this));
  }

 protected:
  // Connections released when this component is disabled and when it is destroyed: subscribe in
  // the enable hook and nothing has to be removed by hand.
  [[nodiscard]] Subscriptions& subscriptions() noexcept { return subscriptions_; }

  // Life-cycle hooks; the engine calls them, in this order, through the non-virtual driver.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  // The defaults mark themselves unused, so the World stops calling them for this component.
  virtual void update() { update_unused_ = true; }
  virtual void fixed_update() { fixed_update_unused_ = true; }
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_application_pause(bool /*paused*/) {}
  virtual void on_application_focus(bool /*focused*/) {}

 private:
  friend class Node;
  friend class World;
  friend struct detail::RoutinePromise;

  struct Slot {
    detail::RoutineHandle handle;
    bool running = false;
    bool dropped = false;
  };
  using Member = void (Component::*)();
  struct Invoke {
    std::string method;
    Member member = nullptr;  // set instead of `method` by the typed invokes
    double due = 0;
    double rate = 0;  // 0: once
    std::int64_t frame = 0;
    bool cancelled = false;
  };

  // Driver, called by Node and World.
  void drive_awake();
  void drive_enable();
  void drive_disable();
  void drive_start();
  void drive_destroy();
  void drop_timers();  // routines and invokes
  void schedule_invoke(std::string_view method, Member member, double delay, double rate);
  void cancel_member_invoke(Member member);
  void resume_routines(const detail::RoutineClock& clock);
  void run_invokes(double now, std::int64_t frame);
  void resume_slot(std::size_t index);
  void finish_slot(Slot& slot);  // reports a routine's failure, frees its frame
  void destroy_slot(Slot& slot);
  void register_with_timers();

  Node* node_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;  // the enable hook ran and the disable hook has not
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_pending_ = false;
  bool timer_registered_ = false;
  bool update_unused_ = false;
  bool fixed_update_unused_ = false;
  std::size_t update_index_ = static_cast<std::size_t>(-1);
  std::size_t fixed_index_ = static_cast<std::size_t>(-1);
  std::vector<Slot> routines_;
  std::vector<Invoke> invokes_;
  Subscriptions subscriptions_;
  LifeToken life_ = std::make_shared<LifeMarker>();
};

}  // namespace eng
