// A notification the manager holds in its queue, with whether it should be scheduled again.
#pragma once
#include <memory>

#include "game/notifications/IGameNotification.h"

namespace Quorvel::Notifications {

class PendingNotification {
 public:
  // An entry for the notification; none without one.
  [[nodiscard]] static std::unique_ptr<PendingNotification> Make(std::unique_ptr<IGameNotification> notification) {
    if (!notification) return nullptr;
    return std::unique_ptr<PendingNotification>(new PendingNotification(std::move(notification)));
  }

  bool Reschedule = false;
  [[nodiscard]] IGameNotification& Notification() const { return *notification_; }

 private:
  explicit PendingNotification(std::unique_ptr<IGameNotification> notification)
      : notification_(std::move(notification)) {}

  std::unique_ptr<IGameNotification> notification_;
};

}  // namespace Quorvel::Notifications
