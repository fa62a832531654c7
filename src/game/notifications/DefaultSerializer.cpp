/*
 * Saves pending notifications to one file and rebuilds them as notifications of the given
 * platform. Writing flattens each one to a stored entry; reading asks the platform for a blank
 * notification and fills it through the setters. Data, icons and the auto-cancel flag are not
 * stored, so they come back with the platform's defaults.
 */
#include "game/notifications/DefaultSerializer.h"

#include <fstream>
#include <sstream>

#include "game/notifications/IGameNotificationsPlatform.h"
#include "platform/services/NotificationFile.h"

namespace Quorvel::Notifications {

void DefaultSerializer::Serialize(const std::vector<std::unique_ptr<PendingNotification>>& notifications) {
  std::vector<eng::StoredNotification> entries;
  entries.reserve(notifications.size());
  for (const auto& pending : notifications) {
    if (!pending) continue;
    const IGameNotification& n = pending->Notification();
    eng::StoredNotification e;
    e.id = n.Id();
    e.title = n.Title();
    e.body = n.Body();
    e.subtitle = n.Subtitle().value_or("");
    e.group = n.Group();
    e.badge = n.BadgeNumber();
    // A notification without a delivery time is stored as clock second 0.
    e.delivery_ticks = eng::ticks_from_clock_seconds(n.DeliveryTime().value_or(LocalDateTime{}).clockSeconds);
    entries.push_back(std::move(e));
  }
  // An empty result means success, so a good write also clears an earlier error.
  lastError_ = eng::write_file_atomically(file_, eng::encode_notifications(entries, false));
  if (!lastError_.empty()) lastError_ = file_.string() + ": " + lastError_;
}

std::optional<std::vector<std::unique_ptr<IGameNotification>>> DefaultSerializer::Deserialize(
    IGameNotificationsPlatform& platform) {
  lastError_.clear();
  eng::NotificationFileLoad load = eng::load_notification_file(file_);
  // A missing file returns with LastError empty, which tells it apart from a damaged one.
  if (load.missing) return std::nullopt;
  eng::NotificationFileRead& read = load.read;
  if (!read.error.empty()) {
    lastError_ = file_.string() + ": " + read.error;
    return std::nullopt;
  }
  std::vector<std::unique_ptr<IGameNotification>> result;
  for (auto& e : read.entries) {
    std::unique_ptr<IGameNotification> n = platform.CreateNotification();
    // If the platform stops creating, the notifications restored so far are still returned.
    if (!n) break;
    n->SetId(e.id);
    n->SetTitle(e.title);
    n->SetBody(e.body);
    n->SetSubtitle(e.subtitle.empty() ? std::nullopt : std::optional<std::string>(e.subtitle));
    n->SetGroup(e.group);
    n->SetBadgeNumber(e.badge);
    n->SetDeliveryTime(LocalDateTime{eng::clock_seconds_from_ticks(e.delivery_ticks)});
    result.push_back(std::move(n));
  }
  return result;
}

}  // namespace Quorvel::Notifications
