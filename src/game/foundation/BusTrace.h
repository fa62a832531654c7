// How bus dispatches reach the automation trace: the one place where payloads become trace values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/foundation/GameContext.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Value.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

class IZintEvent;

namespace detail {

// Records {"event": <type name>, "args": [...]} as kind "bus".
void TraceDispatch(eng::World& world, const IZintEvent& event, eng::Value::Array args);

// The event's type name without namespaces ("WinEvent").
[[nodiscard]] std::string EventTypeName(const IZintEvent& event);

// One payload value as it appears in the trace: numbers and flags as themselves, enumerations as
// their stored integer, components as the path of their node.
template <class T>
[[nodiscard]] eng::Value ToTraceValue(const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, bool>) {
    return eng::Value(value);
  } else if constexpr (std::is_enum_v<V>) {
    return eng::Value(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<V>) {
    return eng::Value(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<V>) {
    return eng::Value(static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return eng::Value(std::string_view(value));
  } else if constexpr (std::is_pointer_v<V>) {
    if constexpr (std::is_convertible_v<V, const eng::Component*>) {
      const eng::Component* c = value;
      return c ? eng::Value(c->node().path()) : eng::Value();
    } else {
      return value ? eng::Value("<object>") : eng::Value();
    }
  } else {
    return eng::Value("<value>");
  }
}

}  // namespace detail
}  // namespace Quorvel::Dravik
