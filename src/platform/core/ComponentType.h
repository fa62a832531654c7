// What the engine knows of a component type by name: its registered methods (for timed invokes,
// authored callbacks and scripts). The data layer's registry fills these in, with the fields.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/core/Value.h"

namespace eng {

class Component;

// Whether a registered method ran; when not, why (the message names the method, the argument and
// the type it expected).
struct CallResult {
  std::string error;  // empty: the method ran
  [[nodiscard]] explicit operator bool() const { return error.empty(); }
};

// A registered method: called with the component and an optional argument (null when none). An
// argument that does not convert to the method's parameter type is not passed on as a default: the
// method is not called and the result says why.
using MethodFn = std::function<CallResult(Component&, const Value& arg)>;

struct ComponentType {
  std::string name;
  std::map<std::string, MethodFn, std::less<>> methods;

  [[nodiscard]] const MethodFn* find_method(std::string_view method) const {
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
  }
};

}  // namespace eng
