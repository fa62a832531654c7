// The registry of bus events: exactly one instance of each event type per World (its GameContext).
//
//   subscriptions().add(Signals::Get<WinEvent>(world()).AddListener<&GamePlayController::OnWin>(this));
//   Signals::Get<WinEvent>(world()).Dispatch(isSaveHim);
#pragma once
#include <concepts>
#include <cstddef>

#include "game/foundation/GameContext.h"
#include "game/foundation/IZintEvent.h"

namespace Quorvel::Dravik {

class Signals {
 public:
  Signals() = delete;

  // The instance of `ZintEvent` in the World of `context`, created on first use; every later call
  // there returns the same one, which lives as long as that World.
  template <class ZintEvent>
  requires std::derived_from<ZintEvent, IZintEvent> && std::default_initializable<ZintEvent>
  [[nodiscard]] static ZintEvent& Get(GameContext& context) {
    static const std::size_t slot = GameContext::NewSlotId();
    ZintEvent& event = context.Slot<ZintEvent>(slot);
    event.world_ = context.world;
    return event;
  }
  template <class ZintEvent>
  requires std::derived_from<ZintEvent, IZintEvent> && std::default_initializable<ZintEvent>
  [[nodiscard]] static ZintEvent& Get(eng::World& world) { return Get<ZintEvent>(GameContext::Of(world)); }
};

}  // namespace Quorvel::Dravik
