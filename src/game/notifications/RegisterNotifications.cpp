/*
 * Makes the two notification components known to the registry by name, with the members it may
 * reach.
 */
#include "game/Register.h"
#include "game/notifications/LocalNotificationsManager.h"
#include "game/notifications/NotificationGateway.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

void RegisterNotifications(eng::Registry& registry) {
  using Notifications::LocalNotificationsManager;
  using Notifications::NotificationGateway;
  registry.add<LocalNotificationsManager>("LocalNotificationsManager")
      .field("mode", &LocalNotificationsManager::mode)
      .field("autoBadging", &LocalNotificationsManager::autoBadging);
  // The manager pointer is left out because awake looks it up; ScheduleNotifications is the one
  // method exposed by name.
  registry.add<NotificationGateway>("NotificationGateway")
      .field("notificationDays", &NotificationGateway::notificationDays)
      .method("ScheduleNotifications", &NotificationGateway::ScheduleNotifications);
}

}  // namespace Quorvel::Dravik
