// A local notification as the game sees it, whatever the platform: texts, group, badge, icons and
// when it is delivered.
#pragma once
#include <compare>
#include <optional>
#include <string>

namespace Quorvel::Notifications {

// A local date and time: seconds on the device's wall clock (local time).
struct LocalDateTime {
  double clockSeconds = 0.0;
  friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

class IGameNotification {
 public:
  virtual ~IGameNotification() = default;

  [[nodiscard]] virtual std::optional<int> Id() const = 0;
  virtual void SetId(std::optional<int> id) = 0;
  [[nodiscard]] virtual std::string Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  [[nodiscard]] virtual std::string Body() const = 0;
  virtual void SetBody(const std::string& body) = 0;
  [[nodiscard]] virtual std::optional<std::string> Subtitle() const = 0;
  virtual void SetSubtitle(const std::optional<std::string>& subtitle) = 0;
  [[nodiscard]] virtual std::string Data() const = 0;
  virtual void SetData(const std::string& data) = 0;
  [[nodiscard]] virtual std::string Group() const = 0;
  virtual void SetGroup(const std::string& group) = 0;
  [[nodiscard]] virtual std::optional<int> BadgeNumber() const = 0;
  virtual void SetBadgeNumber(std::optional<int> badge) = 0;
  [[nodiscard]] virtual bool ShouldAutoCancel() const = 0;
  virtual void SetShouldAutoCancel(bool autoCancel) = 0;
  [[nodiscard]] virtual std::optional<LocalDateTime> DeliveryTime() const = 0;
  // False when the platform refuses the value (a platform that needs a time refuses none).
  virtual bool SetDeliveryTime(std::optional<LocalDateTime> time) = 0;
  [[nodiscard]] virtual bool Scheduled() const = 0;
  [[nodiscard]] virtual std::string SmallIcon() const = 0;
  virtual void SetSmallIcon(const std::string& icon) = 0;
  [[nodiscard]] virtual std::string LargeIcon() const = 0;
  virtual void SetLargeIcon(const std::string& icon) = 0;
};

}  // namespace Quorvel::Notifications
