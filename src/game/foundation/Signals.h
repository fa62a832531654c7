// The registry of bus events: exactly one instance of each event type for the whole process.
//
//   Signals::Get<WinEvent>().AddListener<&GamePlayController::OnWin>(this);
//   Signals::Get<WinEvent>().Dispatch(isSaveHim);
#pragma once
#include <concepts>
#include <memory>
#include <type_traits>
#include <typeindex>

#include "game/foundation/IZintEvent.h"

namespace Quorvel::Dravik {

class Signals {
 public:
  Signals() = delete;

  // The instance of `ZintEvent`, created on first use; every later call returns the same one.
  template <class ZintEvent>
    requires std::derived_from<ZintEvent, IZintEvent> && std::default_initializable<ZintEvent>
  [[nodiscard]] static ZintEvent& Get() {
    // Entries are never removed from the hub, so the instance can be remembered per type.
    static ZintEvent* const instance = static_cast<ZintEvent*>(
        &Find(typeid(ZintEvent), [] { return std::unique_ptr<IZintEvent>(new ZintEvent()); }));
    return *instance;
  }

 private:
  using Factory = std::unique_ptr<IZintEvent> (*)();
  // The hub entry for a type, added with `make` when absent.
  static IZintEvent& Find(std::type_index type, Factory make);
};

}  // namespace Quorvel::Dravik
