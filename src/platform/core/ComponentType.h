// What the engine knows of a component type by name: its registered methods (for timed invokes,
// authored callbacks and scripts). The data layer's registry fills these in, with the fields.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/core/Value.h"

namespace eng {

class Component;

// A registered method: called with the component and an optional argument (null when none).
using MethodFn = std::function<void(Component&, const Value& arg)>;

struct ComponentType {
  std::string name;
  std::map<std::string, MethodFn, std::less<>> methods;

  [[nodiscard]] const MethodFn* find_method(std::string_view method) const {
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
  }
};

}  // namespace eng
