// A notification channel as the game registers it: id, the texts shown in the system settings and
// how its notifications behave (badge, light, vibration, importance, lock-screen privacy).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Notifications {

struct LocalNotificationChannel {
  // The channel's importance, passed to the service as its number.
  enum class NotificationStyle : std::int32_t { None = 0, NoSound = 2, Default = 3, Popup = 4 };
  // Visibility on the lock screen, passed to the service as its number.
  enum class PrivacyMode : std::int32_t { Secret = -1, Private = 0, Public = 1 };

  // Badge and vibration on, lights and high priority off, popup style, public, no pattern.
  LocalNotificationChannel(std::string id, std::string name, std::string description)
      : Id(std::move(id)), Name(std::move(name)), Description(std::move(description)) {}
  // Everything given; each pattern value is narrowed to 32 bits.
  LocalNotificationChannel(std::string id, std::string name, std::string description, NotificationStyle style,
                           bool showsBadge, bool showLights, bool vibrates, bool highPriority, PrivacyMode privacy,
                           const std::optional<std::vector<std::int64_t>>& vibrationPattern)
      : Id(std::move(id)),
        Name(std::move(name)),
        Description(std::move(description)),
        ShowsBadge(showsBadge),
        ShowLights(showLights),
        Vibrates(vibrates),
        HighPriority(highPriority),
        Style(style),
        Privacy(privacy) {
    if (vibrationPattern) {
      VibrationPattern.emplace();
      for (std::int64_t v : *vibrationPattern) VibrationPattern->push_back(static_cast<std::int32_t>(v));
    }
  }

  std::string Id;
  std::string Name;
  std::string Description;
  bool ShowsBadge = true;
  bool ShowLights = false;
  bool Vibrates = true;
  bool HighPriority = false;
  NotificationStyle Style = NotificationStyle::Popup;
  PrivacyMode Privacy = PrivacyMode::Public;
  std::optional<std::vector<std::int32_t>> VibrationPattern;
};

}  // namespace Quorvel::Notifications
