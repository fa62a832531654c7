// The stored form of pending notifications ("notifications.bin"), little-endian: a format byte (0,
// ignored on reading), a 32-bit count, then per entry: a flag and the 32-bit id if it has one;
// title, body, subtitle and group as strings (a 7-bit-group variable-length byte count, then UTF-8);
// a flag and the 32-bit badge number if it has one; the delivery time as 64-bit ticks of 100 ns
// since 0001-01-01, local time. The device adds the entries' channels after them, which a reader of
// the entries alone never reaches, and after those, per entry, the small icon, the large icon and the
// intent data (strings) and the auto-cancel flag (a file without this part reads as before).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct StoredNotification {
  std::optional<std::int32_t> id;
  std::string title;
  std::string body;
  std::string subtitle;
  std::string group;
  std::optional<std::int32_t> badge;
  std::int64_t delivery_ticks = 0;
  std::string channel;  // device trailer; empty when the file has none
  // The rest of the device trailer; empty (false) when the file has none.
  std::string small_icon;
  std::string large_icon;
  std::string intent_data;
  bool auto_cancel = false;
};

struct NotificationFileRead {
  std::vector<StoredNotification> entries;
  std::string error;  // "byte N: what"; entries is then empty
  bool has_channels = false;
};

inline constexpr std::string_view kNotificationFileName = "notifications.bin";
// Where the simulated device keeps its schedule, below the data folder.
[[nodiscard]] inline std::filesystem::path device_notification_file(const std::filesystem::path& data_folder) {
  return data_folder / "device" / kNotificationFileName;
}

// The entries in the stored form; with `channels`, the device's trailer of channel ids follows.
[[nodiscard]] std::string encode_notifications(const std::vector<StoredNotification>& entries, bool channels);
// Reads the stored form; the trailer is read when present and complete. A delivery time outside
// 0001-01-01 to 9999-12-31 is damage.
[[nodiscard]] NotificationFileRead decode_notifications(std::string_view bytes);

// The largest file read: a schedule is a few hundred bytes an entry.
inline constexpr std::size_t kMaxNotificationFileBytes = std::size_t{4} << 20;
// Reads and decodes a stored file as the store reads its own: a regular file (a FIFO or device is
// never waited on) of at most kMaxNotificationFileBytes. `missing` when there is no file; otherwise
// `error` says what is wrong ("not a regular file", "too large", or the decoder's "byte N: ...").
struct NotificationFileLoad {
  NotificationFileRead read;
  bool missing = false;
};
[[nodiscard]] NotificationFileLoad load_notification_file(const std::filesystem::path& file);

// Ticks of 100 ns since 0001-01-01 of a device clock time (seconds since 1970-01-01, local).
[[nodiscard]] std::int64_t ticks_from_clock_seconds(double seconds);
[[nodiscard]] double clock_seconds_from_ticks(std::int64_t ticks);
// "YYYY-MM-DD HH:MM:SS" of a device clock time.
[[nodiscard]] std::string format_local_time(double seconds);

// Writes `bytes` to `file` by atomic replace; "" or what went wrong.
[[nodiscard]] std::string write_file_atomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace eng
