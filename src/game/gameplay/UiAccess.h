// Reaching the screen hub and its popups from gameplay code: each call does nothing when the hub
// or the popup is missing, so a level runs headless without screens.
#pragma once
#include <type_traits>

#include "game/ui/Menu.h"

namespace Quorvel::Dravik::detail {

// The object behind a hub field, whether the field is a plain pointer or an engine Ref.
template <class P>
[[nodiscard]] auto* Get(const P& field) {
  if constexpr (std::is_pointer_v<P>)
    return field;
  else
    return field.get();
}

[[nodiscard]] inline Menu* Hub() { return Menu::instance; }

}  // namespace Quorvel::Dravik::detail
