/*
 * Turns lists of stored notifications into a little-endian binary form and back, and loads and
 * replaces files on disk. Encoding writes a format byte, a count and the entries, then optionally
 * a trailer with channels, icons, intent data and auto-cancel flags. Decoding moves one Reader
 * forward over the bytes in that same order, so both sides must change together. Damage in the
 * header or entries becomes the result's error, while damage in the trailer only costs the
 * trailer's fields.
 */
#include "platform/services/NotificationFile.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/prefs/FileSystem.h"

namespace eng {

namespace {

// Ticks from 0001-01-01 to 1970-01-01, and to the end of 9999-12-31 (the calendar's last tick).
constexpr std::int64_t kEpochTicks = 621355968000000000LL;
constexpr std::int64_t kLastTick = 3155378975999999999LL;
// One tick is 100 nanoseconds.
constexpr double kTicksPerSecond = 1e7;

// Lowest byte first by shifting, so the host's byte order does not matter: 0x01020304 is written
// as 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The length goes first, seven bits per byte from the low end, with the high bit marking that more
// follow: 300 becomes AC 02, and an empty string is a single 00.
void put_string(std::string& out, const std::string& s) {
  auto n = static_cast<std::uint32_t>(s.size());
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
  out += s;
}

// A forward cursor over borrowed bytes, which must outlive it. Reads return false on failure, and
// `what` names the field in the error text.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] std::size_t at() const { return at_; }
  [[nodiscard]] bool done() const { return at_ >= bytes_.size(); }
  [[nodiscard]] const std::string& error() const { return error_; }

  bool byte(std::uint8_t& v, const char* what) {
    if (!need(1, what)) return false;
    v = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool flag(bool& v, const char* what) {
    std::uint8_t b = 0;
    if (!byte(b, what)) return false;
    // The byte is already consumed here, so its own position is one back.
    if (b > 1) return fail(at_ - 1, std::string(what) + " is " + std::to_string(b) + ", not a flag (0 or 1)");
    v = b == 1;
    return true;
  }
  bool u32(std::uint32_t& v, const char* what) {
    if (!need(4, what)) return false;
    v = 0;
    // The cast through uint8_t stops sign extension where char is signed; otherwise a byte of FF
    // would also set all the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    return true;
  }
  bool u64(std::uint64_t& v, const char* what) {
    if (!need(8, what)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    return true;
  }
  bool string(std::string& v, const char* what) {
    const std::size_t start = at_;
    std::uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Shifts 0, 7, 14, 21 and 28 cover the five bytes a 32-bit length can need; a sixth is
      // refused before it is read.
      if (shift > 28) return fail(start, std::string("the length of the ") + what + " runs past 5 bytes");
      std::uint8_t b = 0;
      if (!byte(b, what)) return false;
      n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (!need(n, what)) return false;
    v.assign(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }
  // Keeps the first error only, and returns false so that callers can return its result directly.
  bool fail(std::size_t where, std::string what) {
    if (error_.empty()) error_ = "byte " + std::to_string(where) + ": " + std::move(what);
    return false;
  }

 private:
  bool need(std::size_t n, const char* what) {
    // at_ never passes the end, so this subtraction cannot wrap, while at_ + n could for a huge n.
    if (bytes_.size() - at_ >= n) return true;
    return fail(at_, std::string("the file ends inside the ") + what);
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  std::string error_;
};

// Reads the fields in the order encode_notifications writes them. A failure can leave `e` partly
// filled, so the caller must discard it.
bool read_entry(Reader& r, StoredNotification& e) {
  bool has = false;
  if (!r.flag(has, "id flag")) return false;
  if (has) {
    std::uint32_t id = 0;
    if (!r.u32(id, "id")) return false;
    // Negative ids survive the trip: -1 is stored as FF FF FF FF and comes back as -1.
    e.id = static_cast<std::int32_t>(id);
  }
  if (!r.string(e.title, "title") || !r.string(e.body, "body") || !r.string(e.subtitle, "subtitle") ||
      !r.string(e.group, "group"))
    return false;
  if (!r.flag(has, "badge flag")) return false;
  if (has) {
    std::uint32_t badge = 0;
    if (!r.u32(badge, "badge number")) return false;
    e.badge = static_cast<std::int32_t>(badge);
  }
  std::uint64_t ticks = 0;
  // Remembered before the read, so a range error points at the field's first byte.
  const std::size_t at = r.at();
  if (!r.u64(ticks, "delivery time")) return false;
  // Compared unsigned, so values that would be negative as signed ticks are refused as well.
  if (ticks > static_cast<std::uint64_t>(kLastTick))
    return r.fail(at, "the delivery time " + std::to_string(static_cast<std::int64_t>(ticks)) +
                          " is outside the calendar (0001-01-01 to 9999-12-31)");
  e.delivery_ticks = static_cast<std::int64_t>(ticks);
  return true;
}

}  // namespace

// Without `channels` the output ends after the last entry, which decoding accepts as a complete
// file.
std::string encode_notifications(const std::vector<StoredNotification>& entries, bool channels) {
  std::string out;
  out.push_back('\0');
  put_u32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    out.push_back(e.id ? '\1' : '\0');
    if (e.id) put_u32(out, static_cast<std::uint32_t>(*e.id));
    put_string(out, e.title);
    put_string(out, e.body);
    put_string(out, e.subtitle);
    put_string(out, e.group);
    out.push_back(e.badge ? '\1' : '\0');
    if (e.badge) put_u32(out, static_cast<std::uint32_t>(*e.badge));
    put_u64(out, static_cast<std::uint64_t>(e.delivery_ticks));
  }
  if (channels) {
    // All channels come before the other trailer fields, so a file that ends after them still
    // yields its channels.
    for (const auto& e : entries) put_string(out, e.channel);
    for (const auto& e : entries) {
      put_string(out, e.small_icon);
      put_string(out, e.large_icon);
      put_string(out, e.intent_data);
      out.push_back(e.auto_cancel ? '\1' : '\0');
    }
  }
  return out;
}

NotificationFileRead decode_notifications(std::string_view bytes) {
  NotificationFileRead result;
  Reader r(bytes);
  std::uint8_t version = 0;
  std::uint32_t count = 0;
  if (!r.byte(version, "format byte") || !r.u32(count, "count")) {
    result.error = r.error();
    return result;
  }
  // Every entry takes at least 14 bytes; a larger count is damage, not a reason to allocate.
  if (count > bytes.size() / 14) {
    // The 14 bytes are two flags, four one-byte lengths of empty strings and eight bytes of ticks;
    // 33 bytes thus allow a count of at most 2.
    result.error = "byte 1: a count of " + std::to_string(count) + " entries cannot fit in " +
                   std::to_string(bytes.size()) + " bytes";
    return result;
  }
  result.entries.resize(count);
  for (auto& e : result.entries) {
    if (!read_entry(r, e)) {
      // Callers get every entry or none, never a half-read list.
      result.entries.clear();
      result.error = r.error();
      return result;
    }
  }
  if (r.done()) return result;
  // The device's trailer; a damaged one leaves the entries without channels.
  std::vector<std::string> channels(count);
  // Read into a side list first, so a break midway assigns no channel at all.
  for (auto& c : channels)
    if (!r.string(c, "channel")) return result;
  for (std::size_t i = 0; i < count; ++i) result.entries[i].channel = std::move(channels[i]);
  result.has_channels = true;
  if (r.done()) return result;
  // The rest of the trailer, read whole or not at all.
  std::vector<StoredNotification> extra(count);
  for (auto& e : extra)
    if (!r.string(e.small_icon, "small icon") || !r.string(e.large_icon, "large icon") ||
        !r.string(e.intent_data, "intent data") || !r.flag(e.auto_cancel, "auto-cancel flag"))
      return result;
  for (std::size_t i = 0; i < count; ++i) {
    result.entries[i].small_icon = std::move(extra[i].small_icon);
    result.entries[i].large_icon = std::move(extra[i].large_icon);
    result.entries[i].intent_data = std::move(extra[i].intent_data);
    result.entries[i].auto_cancel = extra[i].auto_cancel;
  }
  return result;
}

// A file that does not exist is reported as `missing` with no error text, apart from one that
// exists but cannot be read.
NotificationFileLoad load_notification_file(const std::filesystem::path& file) {
  NotificationFileLoad load;
  std::string bytes;
  if (const std::error_code ec = FileSystem::os().read(file, bytes, kMaxNotificationFileBytes)) {
    if (ec == std::errc::no_such_file_or_directory) {
      load.missing = true;
    } else {
      // The shift by 20 turns the byte limit into whole megabytes for the message.
      load.read.error = ec == FileError::too_large
                            ? "larger than " + std::to_string(kMaxNotificationFileBytes >> 20) + " MB"
                            : ec.message();
    }
    return load;
  }
  load.read = decode_notifications(bytes);
  return load;
}

// Rounds to the nearest tick instead of truncating; 1.5 seconds gives the epoch's ticks plus
// 15000000.
std::int64_t ticks_from_clock_seconds(double seconds) {
  return kEpochTicks + static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
}

double clock_seconds_from_ticks(std::int64_t ticks) {
  // Subtracting as integers first keeps precision, since full tick counts are too large for a
  // double to hold each one exactly.
  return static_cast<double>(ticks - kEpochTicks) / kTicksPerSecond;
}

// Fractions are floored, not cut towards zero, so -0.5 gives 1969-12-31 23:59:59.
std::string format_local_time(double seconds) {
  // The device clock counts local time like UTC seconds, so the text is the same on every host.
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// Writes a sibling temporary file and renames it over the target, so a failed write leaves the old
// file in place. Returns an empty string on success, else the error text.
std::string write_file_atomically(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + temp.string();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out so that a write error shows in the check below, before the rename;
    // the stream then closes at the end of the block.
    out.flush();
    if (!out) return "cannot write " + temp.string();
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) return "cannot replace " + file.string() + ": " + ec.message();
  return {};
}

}  // namespace eng
