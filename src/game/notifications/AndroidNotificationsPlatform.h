// Local notifications on Android over the device's notification service: notifications are bound
// to the default channel (the first one registered), scheduled with the service, cancelled and
// dismissed by id, and those the service reports received are raised as NotificationReceived.
#pragma once
#include <memory>
#include <string>

#include "game/notifications/AndroidGameNotification.h"
#include "game/notifications/IGameNotificationsPlatform.h"

namespace eng {
class LocalNotifications;
}

namespace Quorvel::Notifications::Android {

class AndroidNotificationsPlatform : public IGameNotificationsPlatformOf<AndroidGameNotification> {
 public:
  // Subscribes to the service's received notifications until Dispose (or destruction).
  explicit AndroidNotificationsPlatform(eng::LocalNotifications& service);
  ~AndroidNotificationsPlatform() override;
  AndroidNotificationsPlatform(const AndroidNotificationsPlatform&) = delete;
  AndroidNotificationsPlatform& operator=(const AndroidNotificationsPlatform&) = delete;

  std::string DefaultChannelId;

  [[nodiscard]] std::unique_ptr<IGameNotification> CreateNotification() override;
  bool ScheduleNotification(IGameNotification& notification) override;
  void CancelNotification(int notificationId) override;
  void DismissNotification(int notificationId) override;
  void CancelAllScheduledNotifications() override;
  void DismissAllDisplayedNotifications() override;
  [[nodiscard]] std::unique_ptr<IGameNotification> GetLastNotification() override;
  void OnForeground() override {}
  void OnBackground() override {}

  [[nodiscard]] std::unique_ptr<AndroidGameNotification> CreateTypedNotification() override;
  void ScheduleTypedNotification(AndroidGameNotification& notification) override;
  [[nodiscard]] std::unique_ptr<AndroidGameNotification> GetLastTypedNotification() override;

  // The device's service, for registering channels.
  [[nodiscard]] eng::LocalNotifications& Service() const { return service_; }
  void Dispose();

 private:
  eng::LocalNotifications& service_;
  int subscription_ = 0;
};

}  // namespace Quorvel::Notifications::Android
