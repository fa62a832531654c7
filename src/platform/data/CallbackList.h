// An authored callback list: calls of registered methods on components, invoked in order; code may
// add listeners of its own too (they run after the authored calls).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Value.h"

namespace eng {

struct AuthoredCall {
  Ref<Component> target;
  std::string method;
  Value arg;  // null when the call has no argument
};

class CallbackList {
 public:
  // Runs every call in order. A call whose target is gone is skipped.
  void invoke() const;
  void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void remove_all_listeners() { listeners_.clear(); }
  [[nodiscard]] std::size_t size() const { return calls_.size() + listeners_.size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] const std::vector<AuthoredCall>& calls() const { return calls_; }
  std::vector<AuthoredCall>& calls() { return calls_; }

 private:
  std::vector<AuthoredCall> calls_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
