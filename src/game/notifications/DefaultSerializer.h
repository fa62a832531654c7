// The pending notifications in the file "notifications.bin" of the data folder (the stored form is
// described with eng::encode_notifications).
#pragma once
#include <filesystem>
#include <string>

#include "game/notifications/IPendingNotificationsSerializer.h"

namespace Quorvel::Notifications {

class DefaultSerializer : public IPendingNotificationsSerializer {
 public:
  explicit DefaultSerializer(std::filesystem::path file) : file_(std::move(file)) {}

  void Serialize(const std::vector<std::unique_ptr<PendingNotification>>& notifications) override;
  // A missing file gives none; a damaged one gives none and says why in LastError.
  [[nodiscard]] std::optional<std::vector<std::unique_ptr<IGameNotification>>> Deserialize(
      IGameNotificationsPlatform& platform) override;

  [[nodiscard]] const std::filesystem::path& File() const { return file_; }
  // "file: byte N: what" of the last failed read or write; empty after a good one.
  [[nodiscard]] const std::string& LastError() const { return lastError_; }

 private:
  std::filesystem::path file_;
  std::string lastError_;
};

}  // namespace Quorvel::Notifications
