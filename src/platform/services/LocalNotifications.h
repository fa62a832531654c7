// The device's local-notification service: channels, notifications scheduled for a wall-clock time,
// shown in the shade when due, cancelled or removed by id, and reported to the running app when
// one arrives while it is in the foreground.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A channel as the service registers it; importance and visibility are the service's numbers.
struct NotificationChannelSpec {
  std::string id;
  std::string name;
  std::string description;
  int importance = 4;
  bool can_show_badge = true;
  bool can_bypass_dnd = false;
  bool enable_lights = false;
  bool enable_vibration = true;
  int lockscreen_visibility = 1;
  std::optional<std::vector<std::int64_t>> vibration_pattern;
};

// The service's notification record.
struct DeviceNotification {
  std::string title;
  std::string text;
  std::string subtitle;  // kept for the stored form; this service shows none
  std::string intent_data;
  std::string group;
  std::string small_icon;
  std::string large_icon;
  bool should_auto_cancel = false;
  int number = -1;         // badge number; -1 is none
  double fire_time = 0.0;  // device clock seconds (local time)
};

// A notification with its id and channel, as scheduled, shown or received.
struct ChannelNotification {
  int id = 0;
  std::string channel;
  DeviceNotification notification;
};

class LocalNotifications {
 public:
  using ReceivedHandler = std::function<void(const ChannelNotification&)>;

  virtual ~LocalNotifications() = default;
  virtual void register_channel(const NotificationChannelSpec& channel) = 0;
  // Schedules the record on a channel; returns the id the service assigned.
  virtual int send_notification(const DeviceNotification& notification, std::string_view channel) = 0;
  // Schedules the record under `id`, replacing one scheduled under the same id.
  virtual void send_notification_with_explicit_id(const DeviceNotification& notification, std::string_view channel,
                                                  int id) = 0;
  virtual void cancel_scheduled_notification(int id) = 0;
  virtual void cancel_displayed_notification(int id) = 0;
  virtual void cancel_all_scheduled_notifications() = 0;
  virtual void cancel_all_displayed_notifications() = 0;
  // The notification whose tap opened the app, if one did.
  [[nodiscard]] virtual std::optional<ChannelNotification> last_notification_intent() const = 0;
  // Handlers of notifications that arrive while the app is in the foreground; returns a token.
  virtual int subscribe_received(ReceivedHandler handler) = 0;
  virtual void unsubscribe_received(int token) = 0;

  // What is scheduled now, by fire time (for tools and tests).
  [[nodiscard]] virtual std::vector<ChannelNotification> scheduled() const = 0;
  // What is shown in the shade now.
  [[nodiscard]] virtual std::vector<ChannelNotification> displayed() const = 0;
};

}  // namespace eng
