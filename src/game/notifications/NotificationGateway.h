// Replaces the reminders at every start of the game: one notification per authored day offset,
// with a random title and body, on the one channel it registers; a reminder that fires while the
// game is in the foreground is taken out of the shade at once.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/notifications/IGameNotification.h"
#include "platform/core/Component.h"

namespace Quorvel::Notifications {

class LocalNotificationsManager;

class NotificationGateway : public eng::Component {
 public:
  static constexpr std::string_view ChannelId = "notification_channel";
  static constexpr std::string_view LargeIconIdentifier = "large_icon";
  static constexpr std::string_view SmallIconIdentifier = "small_icon";
  static constexpr double ScheduleDelayTime = 1.0;  // seconds from initialisation to scheduling
  static constexpr std::string_view TitlePhraseNameFormat = "Title_{0}";
  static constexpr int TitleNum = 5;
  static constexpr std::string_view BodyPhraseNameFormat = "Body_{0}";
  static constexpr int BodyNum = 4;

  std::vector<float> notificationDays;  // authored: days from scheduling, one reminder each
  LocalNotificationsManager* notificationsManager = nullptr;

  // Cancels every scheduled reminder, then schedules one per day offset, in list order.
  void ScheduleNotifications();
  void ScheduleNotification(float day);
  void SendNotification(const std::string& title, const std::string& body, LocalDateTime deliveryTime,
                        std::optional<int> badgeNumber = std::nullopt, bool reschedule = false,
                        const std::string& channelId = {}, const std::string& smallIcon = {},
                        const std::string& largeIcon = {});
  void OnLocalNotificationDelivered(IGameNotification& notification);

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
};

}  // namespace Quorvel::Notifications
