// What a platform's local notifications offer the notification manager: create, schedule, cancel
// and dismiss notifications, the one that opened the app, foreground and background hooks, and a
// handler list for notifications received while the game runs.
#pragma once
#include <memory>

#include "game/foundation/ZintHandler.h"
#include "game/notifications/IGameNotification.h"
#include "game/notifications/NotificationEvent.h"

namespace Quorvel::Notifications {

class IGameNotificationsPlatform {
 public:
  virtual ~IGameNotificationsPlatform() = default;

  // Raised with a notification the platform received.
  NotificationEvent<IGameNotification&> NotificationReceived;

  [[nodiscard]] virtual std::unique_ptr<IGameNotification> CreateNotification() = 0;
  // Hands the notification to the device; false when it is not one of this platform's.
  virtual bool ScheduleNotification(IGameNotification& notification) = 0;
  virtual void CancelNotification(int notificationId) = 0;
  virtual void DismissNotification(int notificationId) = 0;
  virtual void CancelAllScheduledNotifications() = 0;
  virtual void DismissAllDisplayedNotifications() = 0;
  [[nodiscard]] virtual std::unique_ptr<IGameNotification> GetLastNotification() = 0;
  virtual void OnForeground() = 0;
  virtual void OnBackground() = 0;
};

// The same operations with the platform's own notification type.
template <class TNotificationType>
class IGameNotificationsPlatformOf : public IGameNotificationsPlatform {
 public:
  [[nodiscard]] virtual std::unique_ptr<TNotificationType> CreateTypedNotification() = 0;
  virtual void ScheduleTypedNotification(TNotificationType& notification) = 0;
  [[nodiscard]] virtual std::unique_ptr<TNotificationType> GetLastTypedNotification() = 0;
};

}  // namespace Quorvel::Notifications
