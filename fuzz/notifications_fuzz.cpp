// The device's notification file reader: any bytes decode or say where they are damaged; what
// decodes has dates in the calendar (listing them is defined) and is written back to the same
// entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/NotificationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const eng::NotificationFileRead read =
      eng::decode_notifications(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty()) {
    if (!read.entries.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& e : read.entries) (void)eng::format_local_time(eng::clock_seconds_from_ticks(e.delivery_ticks));
  const eng::NotificationFileRead again =
      eng::decode_notifications(eng::encode_notifications(read.entries, read.has_channels));
  if (!again.error.empty() || again.entries.size() != read.entries.size()) __builtin_trap();
  for (std::size_t i = 0; i < read.entries.size(); ++i) {
    const auto& a = read.entries[i];
    const auto& b = again.entries[i];
    if (a.id != b.id || a.title != b.title || a.body != b.body || a.group != b.group || a.badge != b.badge ||
        a.delivery_ticks != b.delivery_ticks || a.channel != b.channel)
      __builtin_trap();
  }
  return 0;
}
