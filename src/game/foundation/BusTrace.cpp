/*
 * Turns one bus dispatch into a trace record of kind "bus": the event's dynamic type gives the
 * name, and the payload arrives already converted to trace values.
 */
#include "game/foundation/BusTrace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "game/foundation/GameContext.h"
#include "game/foundation/IZintEvent.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik::detail {

std::string EventTypeName(const IZintEvent& event) {
  const char* mangled = typeid(event).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so free has to release it; when it fails, the
  // mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Drop namespaces and enclosing classes, but not the scopes inside template arguments.
  std::size_t depth = 0, cut = 0;
  // For "a::B<c::D>" the first "::" sets cut to 3, the second is met at depth 1 and ignored, so
  // "B<c::D>" remains.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    else if (c == '>' && depth > 0) --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

void TraceDispatch(eng::World& world, const IZintEvent& event, eng::Value::Array args) {
  world.trace("bus",
              eng::Value::object({{"event", eng::Value(EventTypeName(event))}, {"args", eng::Value(std::move(args))}}));
}

}  // namespace Quorvel::Dravik::detail
