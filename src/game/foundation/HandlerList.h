// A plain handler list with owned entries, for the events of one object (the ad manager's, the
// notification manager's): adding appends (a second entry when it is already present) and hands
// back the connection owning the entry; raising calls the handlers present when it began, in
// order, so handlers added or released meanwhile take effect at the next raise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/foundation/ZintHandler.h"
#include "platform/core/Connection.h"

namespace Quorvel::Dravik {

template <class... Args>
class HandlerList : private eng::Disconnector {
 public:
  using Handler = ZintHandler<Args...>;

  HandlerList() = default;
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;
  ~HandlerList() { anchor_->publisher = nullptr; }

  // An empty handler is not added and gives an empty connection.
  [[nodiscard]] eng::Connection Add(Handler handler) {
    if (!handler) return {};
    entries_.push_back(Entry{handler, ++lastId_});
    return eng::Connection(anchor_, lastId_);
  }
  template <auto Method>
  [[nodiscard]] eng::Connection Add(typename detail::MethodTraits<decltype(Method)>::Class* receiver) {
    return Add(Handler::template Bind<Method>(receiver));
  }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) entry.handler(args...);
  }
  [[nodiscard]] int Count() const { return static_cast<int>(entries_.size()); }
  [[nodiscard]] bool HasHandlers() const { return !entries_.empty(); }

 private:
  struct Entry {
    Handler handler;
    std::uint64_t id;
  };
  void disconnect(std::uint64_t id) noexcept override {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].id == id) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  std::vector<Entry> entries_;
  std::uint64_t lastId_ = 0;
  std::shared_ptr<eng::ConnectionAnchor> anchor_ = std::make_shared<eng::ConnectionAnchor>(eng::ConnectionAnchor{this});
};

}  // namespace Quorvel::Dravik
