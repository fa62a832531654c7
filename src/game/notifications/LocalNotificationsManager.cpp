/*
 * Manages local notifications between the game and the device platform. Initialize must come
 * first: it builds the platform, registers channels and connects the receive handler, and until it
 * succeeds the other calls do nothing or return null. In Queue mode timed notifications enter the
 * pending list, which update, cancelling, delivery and regaining focus shorten; otherwise they go
 * straight to the platform.
 */
#include "game/notifications/LocalNotificationsManager.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "game/foundation/GameContext.h"
#include "game/notifications/AndroidNotificationsPlatform.h"
#include "game/notifications/DefaultSerializer.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Notifications {

namespace {

// FNV-1a: a stable 32-bit hash of a text.
std::int32_t Hash32(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended into the
    // upper bits.
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<std::int32_t>(h);
}

// "yyMMddHHmmssffffff" of a device clock time.
std::string IdText(double seconds) {
  // Splits off the fraction for the microseconds: 1.25 gives whole 1 and micros 250000, so the
  // text is "700101000001250000".
  const double whole = std::floor(seconds);
  const auto t = static_cast<std::time_t>(whole);
  std::tm tm{};
  // gmtime_r applies no time zone offset, so the clock value is broken down as it stands.
  gmtime_r(&t, &tm);
  const auto micros = static_cast<long>((seconds - whole) * 1e6);
  char text[64];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%06ld", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
  return text;
}

}  // namespace

bool LocalNotificationsManager::Queues() const {
  // Tests the Queue bit alone: QueueClearAndReschedule is 7 and 7 & 1 is 1, so it queues;
  // ClearOnForegrounding is 2 and 2 & 1 is 0, so it does not.
  return (static_cast<std::int32_t>(mode) & static_cast<std::int32_t>(OperatingMode::Queue)) != 0;
}

double LocalNotificationsManager::Now() {
  eng::ServiceHub* hub = Dravik::GameContext::Of(world()).services;
  return hub ? hub->device().clock_seconds() : static_cast<double>(std::time(nullptr));
}

void LocalNotificationsManager::Initialize(const std::vector<LocalNotificationChannel>& channels) {
  if (initialized) return;
  // Set before the hub is looked up, so only the first call counts, even if it finds no hub.
  initialized = true;
  eng::ServiceHub* hub = Dravik::GameContext::Of(world()).services;
  if (!hub) return;  // no device service: the manager stays not ready and every call is silent
  auto android = std::make_unique<Android::AndroidNotificationsPlatform>(hub->notifications());
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const LocalNotificationChannel& c = channels[i];
    if (i == 0) android->DefaultChannelId = c.Id;
    eng::NotificationChannelSpec channel;
    channel.id = c.Id;
    channel.name = c.Name;
    channel.description = c.Description;
    channel.importance = static_cast<int>(c.Style);
    channel.can_show_badge = c.ShowsBadge;
    // HighPriority affects only this setting; importance comes from Style.
    channel.can_bypass_dnd = c.HighPriority;
    channel.enable_lights = c.ShowLights;
    channel.enable_vibration = c.Vibrates;
    channel.lockscreen_visibility = static_cast<int>(c.Privacy);
    if (c.VibrationPattern) channel.vibration_pattern.emplace(c.VibrationPattern->begin(), c.VibrationPattern->end());
    android->Service().register_channel(channel);
  }
  platform = std::move(android);
  pendingNotifications.clear();
  notificationReceived = platform->NotificationReceived.Add<&LocalNotificationsManager::OnNotificationReceived>(this);
  // A serializer given before initializing is kept. Otherwise the file goes in the hub's data
  // folder, else beside the preferences file, else under a relative path.
  if (!serializer) {
    const eng::PreferenceStore* prefs = Dravik::GameContext::Of(world()).prefs;
    const std::filesystem::path folder = !hub->data_folder().empty() ? hub->data_folder()
                                         : prefs                     ? prefs->file().parent_path()
                                                                     : std::filesystem::path();
    serializer = std::make_unique<DefaultSerializer>(folder / DefaultFilename);
  }
  OnForegrounding();
}

std::unique_ptr<IGameNotification> LocalNotificationsManager::CreateNotification() {
  if (!Ready()) return nullptr;
  return platform->CreateNotification();
}

PendingNotification* LocalNotificationsManager::ScheduleNotification(std::unique_ptr<IGameNotification> notification) {
  if (!notification || !Ready()) return nullptr;
  if (Queues() && notification->DeliveryTime()) {
    if (!notification->Id()) {
      const std::int32_t h = Hash32(IdText(Now()));
      // Makes the id non-negative: -5 becomes 5. INT_MIN has no positive counterpart in an int,
      // and negating it would overflow, so it maps to INT_MAX.
      notification->SetId(h == INT_MIN ? INT_MAX : (h < 0 ? -h : h));
    }
    pendingNotifications.push_back(PendingNotification::Make(std::move(notification)));
    // The list owns the entry. The pointer survives growth of the vector but dies once the entry
    // is cancelled, expires, is delivered or is cleared on foregrounding.
    return pendingNotifications.back().get();
  }
  platform->ScheduleNotification(*notification);
  return nullptr;
}

void LocalNotificationsManager::CancelNotification(int notificationId) {
  if (!Ready()) return;
  // The platform is told even when the id is not in the pending list, since directly sent
  // notifications have no entry there.
  platform->CancelNotification(notificationId);
  for (auto it = pendingNotifications.begin(); it != pendingNotifications.end(); ++it) {
    if ((*it)->Notification().Id() == notificationId) {
      pendingNotifications.erase(it);
      break;
    }
  }
}

void LocalNotificationsManager::CancelAllNotifications() {
  if (!Ready()) return;
  platform->CancelAllScheduledNotifications();
  pendingNotifications.clear();
}

void LocalNotificationsManager::DismissNotification(int notificationId) {
  if (Ready()) platform->DismissNotification(notificationId);
}

void LocalNotificationsManager::DismissAllNotifications() {
  if (Ready()) platform->DismissAllDisplayedNotifications();
}

std::unique_ptr<IGameNotification> LocalNotificationsManager::GetLastNotification() {
  return Ready() ? platform->GetLastNotification() : nullptr;
}

void LocalNotificationsManager::update() {
  if (!Ready() || pendingNotifications.empty() || !Queues()) return;
  const double now = Now();
  // Goes from the back, so an erase shifts only entries already visited.
  for (std::size_t i = pendingNotifications.size(); i-- > 0;) {
    const auto time = pendingNotifications[i]->Notification().DeliveryTime();
    // An entry due exactly now stays until a later update, when the clock has passed it.
    if (!time || time->clockSeconds >= now) continue;
    // Taken out of the list before the event, so handlers get a live object that
    // PendingNotifications no longer holds; it is destroyed after they return.
    std::unique_ptr<PendingNotification> expired = std::move(pendingNotifications[i]);
    pendingNotifications.erase(pendingNotifications.begin() + static_cast<std::ptrdiff_t>(i));
    LocalNotificationExpired.Raise(*expired);
  }
}

void LocalNotificationsManager::on_application_focus(bool hasFocus) {
  if (!Ready()) return;
  inForeground = hasFocus;
  if (hasFocus) OnForegrounding();
  else platform->OnBackground();
}

void LocalNotificationsManager::OnForegrounding() {
  // Clears the list in any mode, on initializing as well as on regaining focus.
  pendingNotifications.clear();
  platform->OnForeground();
}

void LocalNotificationsManager::OnNotificationReceived(IGameNotification& notification) {
  // In the background nothing is raised and the pending entry stays.
  if (!inForeground) return;
  // Raised before the removal, so handlers can still find the matching pending entry.
  LocalNotificationDelivered.Raise(notification);
  for (auto it = pendingNotifications.begin(); it != pendingNotifications.end(); ++it) {
    if ((*it)->Notification().Id() == notification.Id()) {
      pendingNotifications.erase(it);
      break;
    }
  }
}

void LocalNotificationsManager::on_destroy() {
  if (!platform) return;
  notificationReceived.release();
  // Ends the service subscription now instead of waiting for the platform object to be destroyed
  // with this component.
  if (auto* android = dynamic_cast<Android::AndroidNotificationsPlatform*>(platform.get())) android->Dispose();
  inForeground = false;
}

}  // namespace Quorvel::Notifications
