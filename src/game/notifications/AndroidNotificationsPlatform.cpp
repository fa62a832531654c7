/*
 * Joins the game's notification interface to eng::LocalNotifications. Outgoing notifications take
 * the default channel when created and are sent under their own id or one the service returns;
 * incoming ones are wrapped and raised to the handlers. The untyped methods forward to the typed
 * ones.
 */
#include "game/notifications/AndroidNotificationsPlatform.h"

#include "platform/services/LocalNotifications.h"

namespace Quorvel::Notifications::Android {

AndroidNotificationsPlatform::AndroidNotificationsPlatform(eng::LocalNotifications& service) : service_(service) {
  // The callback captures this, so the subscription has to end before the object does; the
  // destructor sees to that through Dispose.
  subscription_ = service_.subscribe_received([this](const eng::ChannelNotification& received) {
    if (!NotificationReceived.HasHandlers()) return;
    // The wrapper lives only for the length of Raise, so a handler must copy whatever it wants to
    // keep.
    AndroidGameNotification wrapped(received.id, received.channel, received.notification);
    NotificationReceived.Raise(wrapped);
  });
}

AndroidNotificationsPlatform::~AndroidNotificationsPlatform() { Dispose(); }

void AndroidNotificationsPlatform::Dispose() {
  // Zero marks no subscription, so an explicit Dispose followed by the destructor unsubscribes
  // once.
  if (subscription_ == 0) return;
  service_.unsubscribe_received(subscription_);
  subscription_ = 0;
}

std::unique_ptr<AndroidGameNotification> AndroidNotificationsPlatform::CreateTypedNotification() {
  auto n = std::make_unique<AndroidGameNotification>();
  // The channel is fixed at creation; changing DefaultChannelId later does not move existing
  // notifications.
  n->SetDeliveredChannel(DefaultChannelId);
  return n;
}

std::unique_ptr<IGameNotification> AndroidNotificationsPlatform::CreateNotification() {
  return CreateTypedNotification();
}

void AndroidNotificationsPlatform::ScheduleTypedNotification(AndroidGameNotification& n) {
  if (n.Id()) {
    service_.send_notification_with_explicit_id(n.InternalNotification(), n.DeliveredChannel(), *n.Id());
  } else {
    // Keeping the returned id lets the caller cancel by it, and sends the same object through the
    // explicit-id branch next time.
    n.SetId(service_.send_notification(n.InternalNotification(), n.DeliveredChannel()));
  }
  n.OnScheduled();
}

bool AndroidNotificationsPlatform::ScheduleNotification(IGameNotification& notification) {
  auto* android = dynamic_cast<AndroidGameNotification*>(&notification);
  if (!android) return false;
  ScheduleTypedNotification(*android);
  return true;
}

void AndroidNotificationsPlatform::CancelNotification(int id) { service_.cancel_scheduled_notification(id); }
void AndroidNotificationsPlatform::DismissNotification(int id) { service_.cancel_displayed_notification(id); }
void AndroidNotificationsPlatform::CancelAllScheduledNotifications() { service_.cancel_all_scheduled_notifications(); }
void AndroidNotificationsPlatform::DismissAllDisplayedNotifications() { service_.cancel_all_displayed_notifications(); }

std::unique_ptr<AndroidGameNotification> AndroidNotificationsPlatform::GetLastTypedNotification() {
  auto intent = service_.last_notification_intent();
  if (!intent) return nullptr;
  return std::make_unique<AndroidGameNotification>(intent->id, intent->channel, intent->notification);
}

std::unique_ptr<IGameNotification> AndroidNotificationsPlatform::GetLastNotification() {
  return GetLastTypedNotification();
}

}  // namespace Quorvel::Notifications::Android
