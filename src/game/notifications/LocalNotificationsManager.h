// Sits between the game's reminders and the platform's local notifications: registers the
// channels, creates and schedules notifications (or queues them, by mode), keeps the pending list,
// follows the application's focus and reports notifications that arrive while the game is in the
// foreground.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "game/notifications/IGameNotificationsPlatform.h"
#include "game/notifications/IPendingNotificationsSerializer.h"
#include "game/notifications/LocalNotificationChannel.h"
#include "game/notifications/NotificationEvent.h"
#include "game/notifications/PendingNotification.h"
#include "platform/core/Component.h"

namespace Quorvel::Notifications {

class LocalNotificationsManager : public eng::Component {
 public:
  // Flags; only Queue changes what the manager does.
  enum class OperatingMode : std::int32_t {
    NoQueue = 0,
    Queue = 1,
    ClearOnForegrounding = 2,
    QueueAndClear = 3,
    RescheduleAfterClearing = 4,
    QueueClearAndReschedule = 7,
  };

  static constexpr std::string_view DefaultFilename = "notifications.bin";
  static constexpr double MinimumNotificationTime = 2.0;  // seconds

  OperatingMode mode = OperatingMode::QueueClearAndReschedule;  // authored
  bool autoBadging = true;                                      // authored

  // A notification arrived while the game is in the foreground.
  NotificationEvent<IGameNotification&> LocalNotificationDelivered;
  // A queued notification's delivery time has passed; it is gone from the list.
  NotificationEvent<PendingNotification&> LocalNotificationExpired;

  [[nodiscard]] OperatingMode Mode() const { return mode; }
  [[nodiscard]] bool AutoBadging() const { return autoBadging; }
  [[nodiscard]] IGameNotificationsPlatform* Platform() const { return platform.get(); }
  [[nodiscard]] const std::vector<std::unique_ptr<PendingNotification>>& PendingNotifications() const {
    return pendingNotifications;
  }
  [[nodiscard]] IPendingNotificationsSerializer* Serializer() const { return serializer.get(); }
  void SetSerializer(std::unique_ptr<IPendingNotificationsSerializer> value) { serializer = std::move(value); }
  [[nodiscard]] bool Initialized() const { return initialized; }

  // Creates the platform and registers the channels (the first is the default); once only.
  void Initialize(const std::vector<LocalNotificationChannel>& channels);
  [[nodiscard]] std::unique_ptr<IGameNotification> CreateNotification();
  // Queues a timed notification in Queue mode (returning its entry), else hands it to the platform.
  PendingNotification* ScheduleNotification(std::unique_ptr<IGameNotification> notification);
  void CancelNotification(int notificationId);
  void CancelAllNotifications();
  void DismissNotification(int notificationId);
  void DismissAllNotifications();
  [[nodiscard]] std::unique_ptr<IGameNotification> GetLastNotification();

 protected:
  void update() override;
  void on_application_focus(bool hasFocus) override;
  void on_destroy() override;

 private:
  [[nodiscard]] bool Ready() const { return initialized && platform; }
  [[nodiscard]] bool Queues() const;
  [[nodiscard]] double Now();
  void OnForegrounding();
  void OnNotificationReceived(IGameNotification& notification);

  std::unique_ptr<IGameNotificationsPlatform> platform;
  eng::Connection notificationReceived;  // from platform, held from initializing to destroying
  std::vector<std::unique_ptr<PendingNotification>> pendingNotifications;
  std::unique_ptr<IPendingNotificationsSerializer> serializer;
  bool initialized = false;
  bool inForeground = true;
};

}  // namespace Quorvel::Notifications
