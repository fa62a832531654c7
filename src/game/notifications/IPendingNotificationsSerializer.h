// Stores the manager's pending notifications and reads them back as new platform notifications.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "game/notifications/IGameNotification.h"
#include "game/notifications/PendingNotification.h"

namespace Quorvel::Notifications {

class IGameNotificationsPlatform;

class IPendingNotificationsSerializer {
 public:
  virtual ~IPendingNotificationsSerializer() = default;
  virtual void Serialize(const std::vector<std::unique_ptr<PendingNotification>>& notifications) = 0;
  // The stored notifications, each a new notification of `platform`; none when nothing is stored.
  [[nodiscard]] virtual std::optional<std::vector<std::unique_ptr<IGameNotification>>> Deserialize(
      IGameNotificationsPlatform& platform) = 0;
};

}  // namespace Quorvel::Notifications
