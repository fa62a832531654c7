// Owned subscriptions: a publisher hands each subscriber a Connection, and the entry lives exactly as
// long as that Connection does. Move-only; releasing (or destroying) it removes the entry, and a
// Connection that outlives its publisher releases nothing. Subscriptions is the bag a component
// keeps them in: the engine releases it when the component is disabled and when it is destroyed.
//
//   subscriptions().add(Signals::Get<WinEvent>(world()).AddListener<&GamePlayController::OnWin>(this));
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

// The side of a publisher its connections call back into.
class Disconnector {
 public:
  // Removes the entry `id` stands for; nothing when it is already gone.
  virtual void disconnect(std::uint64_t id) noexcept = 0;

 protected:
  virtual ~Disconnector() = default;
};

// Shared by a publisher and its connections: the publisher clears it when it goes.
struct ConnectionAnchor {
  Disconnector* publisher = nullptr;
};

class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(std::shared_ptr<ConnectionAnchor> anchor, std::uint64_t id) noexcept
      : anchor_(std::move(anchor)), id_(id) {}
  Connection(Connection&& other) noexcept : anchor_(std::move(other.anchor_)), id_(other.id_) {}
  // The entry held before is released after this one is taken over, so a resubscription keeps one.
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Connection old(std::move(*this));
      anchor_ = std::move(other.anchor_);
      id_ = other.id_;
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { release(); }

  // Removes the entry now; a second release does nothing.
  void release() noexcept {
    if (anchor_ && anchor_->publisher) anchor_->publisher->disconnect(id_);
    anchor_.reset();
  }
  // Holds an entry of a publisher that still exists.
  [[nodiscard]] bool connected() const noexcept { return anchor_ && anchor_->publisher; }

 private:
  std::shared_ptr<ConnectionAnchor> anchor_;
  std::uint64_t id_ = 0;
};

// The connections one owner holds; released together.
class Subscriptions {
 public:
  void add(Connection connection) { items_.push_back(std::move(connection)); }
  // Releases every connection, newest first.
  void release_all() noexcept {
    while (!items_.empty()) items_.pop_back();
  }
  [[nodiscard]] std::size_t size() const noexcept { return items_.size(); }

 private:
  std::vector<Connection> items_;
};

}  // namespace eng
