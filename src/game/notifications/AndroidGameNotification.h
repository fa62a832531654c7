// A notification on Android: the service's record plus the id, the channel it was delivered on and
// whether it has been scheduled. Subtitles are not supported; the delivery time is the record's
// fire time and cannot be unset.
#pragma once
#include <string>

#include "game/notifications/IGameNotification.h"
#include "platform/services/LocalNotifications.h"

namespace Quorvel::Notifications::Android {

// Adapts the service's record to IGameNotification, so shared code can edit it without knowing the
// platform. Texts, group, badge, icons and fire time go straight to the record, while the id,
// channel and scheduled flag are kept beside it. AndroidNotificationsPlatform reads the record and
// channel when it sends, then marks the object through OnScheduled.
class AndroidGameNotification : public IGameNotification {
 public:
  AndroidGameNotification() = default;
  // A notification that arrived on `channel`, with its id and record.
  AndroidGameNotification(int id, std::string channel, eng::DeviceNotification record)
      : id_(id), deliveredChannel_(std::move(channel)), record_(std::move(record)) {}

  [[nodiscard]] std::optional<int> Id() const override { return id_; }
  // An id set here is used as the explicit id when sending; with none, the service picks one and
  // the platform stores it back through this setter.
  void SetId(std::optional<int> id) override { id_ = id; }
  [[nodiscard]] std::string Title() const override { return record_.title; }
  void SetTitle(const std::string& title) override { record_.title = title; }
  [[nodiscard]] std::string Body() const override { return record_.text; }
  void SetBody(const std::string& body) override { record_.text = body; }
  [[nodiscard]] std::optional<std::string> Subtitle() const override { return std::nullopt; }
  // The value is dropped, so a subtitle restored by DefaultSerializer does not show up in Subtitle
  // either.
  void SetSubtitle(const std::optional<std::string>&) override {}
  [[nodiscard]] std::string Data() const override { return record_.intent_data; }
  void SetData(const std::string& data) override { record_.intent_data = data; }
  [[nodiscard]] std::string Group() const override { return record_.group; }
  void SetGroup(const std::string& group) override { record_.group = group; }
  // In the record -1 means no badge: clearing the badge stores -1, which reads back as nullopt,
  // while 0 stays a real badge number.
  [[nodiscard]] std::optional<int> BadgeNumber() const override {
    return record_.number == -1 ? std::nullopt : std::optional<int>(record_.number);
  }
  void SetBadgeNumber(std::optional<int> badge) override { record_.number = badge.value_or(-1); }
  [[nodiscard]] bool ShouldAutoCancel() const override { return record_.should_auto_cancel; }
  void SetShouldAutoCancel(bool autoCancel) override { record_.should_auto_cancel = autoCancel; }
  // This has a value even when no time was ever set, so callers cannot use it to tell a timed
  // notification from an untimed one.
  [[nodiscard]] std::optional<LocalDateTime> DeliveryTime() const override { return LocalDateTime{record_.fire_time}; }
  bool SetDeliveryTime(std::optional<LocalDateTime> time) override {
    // A refusal leaves the earlier fire time in place.
    if (!time) return false;  // the record always has a fire time
    record_.fire_time = time->clockSeconds;
    return true;
  }
  [[nodiscard]] bool Scheduled() const override { return scheduled_; }
  [[nodiscard]] std::string SmallIcon() const override { return record_.small_icon; }
  void SetSmallIcon(const std::string& icon) override { record_.small_icon = icon; }
  [[nodiscard]] std::string LargeIcon() const override { return record_.large_icon; }
  void SetLargeIcon(const std::string& icon) override { record_.large_icon = icon; }

  [[nodiscard]] const std::string& DeliveredChannel() const { return deliveredChannel_; }
  void SetDeliveredChannel(std::string channel) { deliveredChannel_ = std::move(channel); }
  [[nodiscard]] const eng::DeviceNotification& InternalNotification() const { return record_; }
  void OnScheduled() { scheduled_ = true; }

 private:
  std::optional<int> id_;
  // For an outgoing notification this is the channel to send on; for a received one, the channel
  // it came from.
  std::string deliveredChannel_;
  // Only OnScheduled sets this and nothing clears it, so a notification wrapped from a received
  // record starts as false.
  bool scheduled_ = false;
  eng::DeviceNotification record_;
};

}  // namespace Quorvel::Notifications::Android
