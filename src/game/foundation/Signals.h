// The registry of bus events: exactly one instance of each event type per World (its GameContext).
//
//   subscriptions().add(Signals::Get<WinEvent>().AddListener<&GamePlayController::OnWin>(this));
//   Signals::Get<WinEvent>().Dispatch(isSaveHim);
#pragma once
#include <concepts>
#include <cstddef>

#include "game/foundation/GameContext.h"
#include "game/foundation/IZintEvent.h"

namespace Quorvel::Dravik {

class Signals {
 public:
  Signals() = delete;

  // The instance of `ZintEvent` in the current World, created on first use; every later call there
  // returns the same one, which lives as long as that World.
  template <class ZintEvent>
  requires std::derived_from<ZintEvent, IZintEvent> && std::default_initializable<ZintEvent>
  [[nodiscard]] static ZintEvent& Get() {
    static const std::size_t slot = GameContext::NewSlotId();
    return GameContext::Current().Slot<ZintEvent>(slot);
  }
};

}  // namespace Quorvel::Dravik
