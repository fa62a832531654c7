#include "platform/data/CallbackList.h"

#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace eng {

void CallbackList::invoke() const {
  // A call may change or free this list (a callback destroying its owner): run a snapshot.
  const std::vector<AuthoredCall> calls = calls_;
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const AuthoredCall& call : calls) {
    Component* target = call.target.get();
    if (!target || target->is_destroy_pending()) continue;
    if (CallResult called = target->call_method(call.method, call.arg); !called)
      target->world().report_error(target->node().path(), "callback: " + called.error);
  }
  for (const auto& fn : listeners)
    if (fn) fn();
}

}  // namespace eng
