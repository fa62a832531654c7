/*
 * Awake finds the manager on this component's own node, on_enable listens for its deliveries, and
 * start registers the channel and queues a delayed ScheduleNotifications. That call clears the old
 * reminders and hands each day offset to ScheduleNotification, which works out a time and picks
 * the texts for SendNotification to fill in and queue. Without a manager nothing is registered or
 * sent.
 */
#include "game/notifications/NotificationGateway.h"

#include "game/foundation/GameContext.h"
#include "game/foundation/TaskUtil.h"
#include "game/notifications/LocalNotificationsManager.h"
#include "game/notifications/Strings.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/services/ServiceHub.h"
#include "platform/ui/PhraseTable.h"

namespace Quorvel::Notifications {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

void NotificationGateway::awake() { notificationsManager = node().get_component<LocalNotificationsManager>(); }

void NotificationGateway::on_enable() {
  if (notificationsManager)
    subscriptions().add(
        notificationsManager->LocalNotificationDelivered.Add<&NotificationGateway::OnLocalNotificationDelivered>(this));
}

void NotificationGateway::start() {
  if (!notificationsManager) return;
  LocalNotificationChannel channel(std::string(ChannelId), "Default channel", "Default channel for local notifications",
                                   LocalNotificationChannel::NotificationStyle::Popup, true, false, true, false,
                                   LocalNotificationChannel::PrivacyMode::Public, std::nullopt);
  notificationsManager->Initialize({channel});
  // The channel is registered before this call, so it is in place when the reminders that name it
  // are created a second later.
  Dravik::TaskUtil::Schedule(
      this, [this] { ScheduleNotifications(); }, ScheduleDelayTime);
}

void NotificationGateway::ScheduleNotifications() {
  if (!notificationsManager) return;
  // Cancelling first keeps a repeated call from piling up duplicates. With an empty day list this
  // still runs, leaving no reminders.
  notificationsManager->CancelAllNotifications();
  for (float day : notificationDays) ScheduleNotification(day);
}

void NotificationGateway::ScheduleNotification(float day) {
  eng::ServiceHub* hub = Dravik::GameContext::Of(world()).services;
  if (!hub) return;  // no device clock to count the days from
  // Widening to double before multiplying keeps the sum from being rounded to float. A day of 1.5
  // gives 129600 seconds after the device clock's present reading.
  const LocalDateTime deliveryTime{hub->device().clock_seconds() + static_cast<double>(day) * kSecondsPerDay};
  eng::Random& random = world().random();
  // One index picks both the phrase name and its English fallback, so 2 pairs "Title_2" with
  // "Mission is possible!". TitleNum and BodyNum must therefore stay in step with the sizes of the
  // arrays in Strings.
  const int titleIndex = random.range_int(0, TitleNum);
  const int bodyIndex = random.range_int(0, BodyNum);
  const eng::PhraseTable& phrases = eng::phrases(world());
  const std::string title =
      phrases.translate(eng::format_phrase_name(TitlePhraseNameFormat, titleIndex),
                        Dravik::Strings::NotificationTitles[static_cast<std::size_t>(titleIndex)]);
  const std::string body = phrases.translate(eng::format_phrase_name(BodyPhraseNameFormat, bodyIndex),
                                             Dravik::Strings::NotificationBodies[static_cast<std::size_t>(bodyIndex)]);
  SendNotification(title, body, deliveryTime);
}

void NotificationGateway::SendNotification(const std::string& title, const std::string& body,
                                           LocalDateTime deliveryTime, std::optional<int> badgeNumber, bool reschedule,
                                           const std::string& channelId, const std::string& smallIcon,
                                           const std::string& largeIcon) {
  if (!notificationsManager) return;
  std::unique_ptr<IGameNotification> notification = notificationsManager->CreateNotification();
  if (!notification) return;
  notification->SetTitle(title);
  notification->SetBody(body);
  // An empty channel id falls back to the one registered in start; a caller passing another id
  // needs that channel registered as well.
  notification->SetGroup(!channelId.empty() ? channelId : std::string(ChannelId));
  notification->SetDeliveryTime(deliveryTime);
  notification->SetSmallIcon(!smallIcon.empty() ? smallIcon : std::string(SmallIconIdentifier));
  notification->SetLargeIcon(!largeIcon.empty() ? largeIcon : std::string(LargeIconIdentifier));
  if (badgeNumber) notification->SetBadgeNumber(badgeNumber);
  // Ownership moves to the manager here, so the notification must not be touched afterwards. The
  // flag belongs to the queue entry, which is null when nothing was queued.
  if (PendingNotification* pending = notificationsManager->ScheduleNotification(std::move(notification)))
    pending->Reschedule = reschedule;
}

void NotificationGateway::OnLocalNotificationDelivered(IGameNotification& notification) {
  if (notificationsManager && notification.Id()) notificationsManager->DismissNotification(*notification.Id());
}

}  // namespace Quorvel::Notifications
