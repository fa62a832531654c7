// Base of every bus event, in three arities: AZintEvent<> (no payload), AZintEvent<T> and
// AZintEvent<T1, T2>. Each instance owns an ordered handler list; see Signals for the one instance
// per event type.
//
// Dispatch rule: the handlers called are those in the list when the dispatch began. A handler that
// adds or removes handlers (itself included) changes only later dispatches; a dispatch started from
// inside a handler sees the list as it is at that moment. The list is copied on write only while a
// dispatch holds it, so a dispatch itself never allocates.
#pragma once
#include <cstddef>
#include <vector>

#include "game/foundation/BusTrace.h"
#include "game/foundation/IZintEvent.h"
#include "game/foundation/ZintHandler.h"

namespace Quorvel::Dravik {

template <class... Args>
class AZintEvent : public IZintEvent {
  static_assert(sizeof...(Args) <= 2, "bus events carry no, one or two payload values");

 public:
  using Handler = ZintHandler<Args...>;

  ~AZintEvent() override { Release(callback); }

  // Appends the handler (a second entry when it is already present); an empty handler is ignored.
  void AddListener(Handler handler) {
    if (!handler) return;
    Writable().items.push_back(handler);
  }
  template <auto Method>
  void AddListener(typename detail::MethodTraits<decltype(Method)>::Class* receiver) {
    AddListener(Handler::template Bind<Method>(receiver));
  }

  // Removes the last entry equal to the handler; nothing when there is none.
  void RemoveListener(Handler handler) {
    if (!callback || !handler) return;
    const auto& items = callback->items;
    for (std::size_t i = items.size(); i-- > 0;) {
      if (items[i] == handler) {
        auto& list = Writable().items;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  template <auto Method>
  void RemoveListener(typename detail::MethodTraits<decltype(Method)>::Class* receiver) {
    RemoveListener(Handler::template Bind<Method>(receiver));
  }

  // Removes every entry.
  void CleanHandlers() {
    if (!callback) return;
    if (callback->refs > 1) {
      Release(callback);  // a running dispatch keeps the old list
      callback = nullptr;
    } else {
      callback->items.clear();
    }
  }

  // Calls every handler of the list as it is now, in order, with the payload. If a handler throws,
  // the rest are skipped and the exception reaches the dispatcher.
  void Dispatch(Args... args) {
    if (eng::World* world = context_->world; world && world->tracer()) [[unlikely]]
      detail::TraceDispatch(*world, *this, eng::Value::Array{detail::ToTraceValue(args)...});
    List* list = callback;
    if (!list || list->items.empty()) return;
    if (list->items.size() == 1) {
      // The usual case: a copy of the one handler is the whole snapshot, and nothing here touches
      // the list after the call, so it needs no pin.
      const Handler only = list->items.front();
      only(args...);
      return;
    }
    ++list->refs;
    const Pin pin{list};
    for (const Handler& h : list->items) h(args...);
  }

  [[nodiscard]] int ListenerCount() const { return callback ? static_cast<int>(callback->items.size()) : 0; }

 protected:
  AZintEvent() = default;

 private:
  struct List {
    std::vector<Handler> items;
    int refs = 1;  // the event's own reference plus one per running dispatch
  };
  struct Pin {
    List* list;
    ~Pin() { Release(list); }
  };

  static void Release(List* list) noexcept {
    if (list && --list->refs == 0) delete list;
  }
  // The list, made private to this event first when a running dispatch still reads it.
  List& Writable() {
    if (!callback) {
      callback = new List;
    } else if (callback->refs > 1) {
      List* copy = new List{callback->items, 1};
      --callback->refs;
      callback = copy;
    }
    return *callback;
  }

  List* callback = nullptr;
  // The context this event belongs to (the one current when Signals made it); read on every
  // dispatch instead of the thread's current context, which costs a thread-local lookup.
  GameContext* context_ = &GameContext::Current();
};

}  // namespace Quorvel::Dravik
