// Base of every bus event, in three arities: AZintEvent<> (no payload), AZintEvent<T> and
// AZintEvent<T1, T2>. Each instance owns an ordered handler list; see Signals for the one instance
// per event type.
//
// Subscribing hands back an eng::Connection that owns the entry; the subscriber keeps it (a component
// in its subscriptions()) and nothing is removed by hand. Only the event itself publishes.
//
// Dispatch rule: the handlers called are those in the list when the dispatch began. A handler that
// adds or removes handlers (itself included) changes only later dispatches; a dispatch started from
// inside a handler sees the list as it is at that moment. The list is copied on write only while a
// dispatch holds it, so a dispatch itself never allocates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/foundation/BusTrace.h"
#include "game/foundation/IZintEvent.h"
#include "game/foundation/ZintHandler.h"
#include "platform/core/Connection.h"

namespace Quorvel::Dravik {

template <class... Args>
class AZintEvent : public IZintEvent, private eng::Disconnector {
  static_assert(sizeof...(Args) <= 2, "bus events carry no, one or two payload values");

 public:
  using Handler = ZintHandler<Args...>;

  ~AZintEvent() override {
    anchor_->publisher = nullptr;  // connections that outlive the event release nothing
    Release(callback);
  }

  // Appends the handler (a second entry when it is already present) and hands back the connection
  // that owns the entry: releasing or destroying it removes exactly that entry. An empty handler
  // is not added and gives an empty connection.
  [[nodiscard]] eng::Connection AddListener(Handler handler) {
    if (!handler) return {};
    const std::uint64_t id = ++lastId_;
    Writable().items.push_back(Entry{handler, id});
    return eng::Connection(anchor_, id);
  }
  template <auto Method>
  [[nodiscard]] eng::Connection AddListener(typename detail::MethodTraits<decltype(Method)>::Class* receiver) {
    return AddListener(Handler::template Bind<Method>(receiver));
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
    if (world_ && world_->tracer()) [[unlikely]]
      detail::TraceDispatch(*world_, *this, eng::Value::Array{detail::ToTraceValue(args)...});
    List* list = callback;
    if (!list || list->items.empty()) return;
    if (list->items.size() == 1) {
      // The usual case: a copy of the one handler is the whole snapshot, and nothing here touches
      // the list after the call, so it needs no pin.
      const Handler only = list->items.front().handler;
      only(args...);
      return;
    }
    ++list->refs;
    const Pin pin{list};
    for (const Entry& e : list->items) e.handler(args...);
  }

  [[nodiscard]] int ListenerCount() const { return callback ? static_cast<int>(callback->items.size()) : 0; }

 protected:
  AZintEvent() = default;

 private:
  struct Entry {
    Handler handler;
    std::uint64_t id;  // what its connection names it by
  };
  struct List {
    std::vector<Entry> items;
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

  void disconnect(std::uint64_t id) noexcept override {
    if (!callback) return;
    const auto& items = callback->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].id == id) {
        auto& list = Writable().items;  // copying a list of trivially copyable entries
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  List* callback = nullptr;
  std::uint64_t lastId_ = 0;
  std::shared_ptr<eng::ConnectionAnchor> anchor_ = std::make_shared<eng::ConnectionAnchor>(eng::ConnectionAnchor{this});
  // The World this event belongs to, set by Signals; null for an event made alone (tests).
  eng::World* world_ = nullptr;
  friend class Signals;
};

}  // namespace Quorvel::Dravik
