// A handler list raised by the notification types (the manager's delivered and expired events, the
// platform's received event): receiver-and-method handlers, equal by value, so a subscriber removes
// itself by building its handler again. Handlers added or removed while it is raised take effect
// at the next raise.
#pragma once
#include <algorithm>
#include <vector>

#include "game/foundation/ZintHandler.h"

namespace Quorvel::Notifications {

template <class Arg>
class NotificationEvent {
 public:
  using Handler = Dravik::ZintHandler<Arg>;

  void Add(Handler handler) {
    if (handler) handlers_.push_back(handler);
  }
  void Remove(Handler handler) {
    if (auto it = std::find(handlers_.rbegin(), handlers_.rend(), handler); it != handlers_.rend())
      handlers_.erase(std::next(it).base());
  }
  template <auto Method>
  void Add(typename Dravik::detail::MethodTraits<decltype(Method)>::Class* receiver) {
    Add(Handler::template Bind<Method>(receiver));
  }
  template <auto Method>
  void Remove(typename Dravik::detail::MethodTraits<decltype(Method)>::Class* receiver) {
    Remove(Handler::template Bind<Method>(receiver));
  }
  [[nodiscard]] bool HasHandlers() const { return !handlers_.empty(); }

  void Raise(Arg arg) const {
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) h(arg);
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace Quorvel::Notifications
