#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Map = std::map<std::string, PrefValue, std::less<>>;
// The hand-over slot per key: its latest value (nullopt: deleted) and whether the writer has yet to
// take it. Entries stay between saves so that a save reuses their buffers instead of allocating.
struct Pending {
  std::optional<PrefValue> value;
  bool dirty = false;
};
using Changes = std::map<std::string, Pending, std::less<>>;

constexpr const char* kFileName = "prefs.json";

// --- encoding ------------------------------------------------------------------------------------
// The JSON writer refuses text that is not UTF-8, and a throw on the writer thread would end the
// process. Such keys and strings are stored in hex instead, so every byte string survives.

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1F;
    else if ((c >> 4) == 0xE) extra = 2, cp = c & 0x0F;
    else if ((c >> 3) == 0x1E) extra = 3, cp = c & 0x07;
    else return false;
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string to_hex(std::string_view s) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

std::optional<std::string> from_hex(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// A stored key: the key itself, or NUL + hex when it is not UTF-8 or starts with NUL itself.
std::string encode_key(const std::string& key) {
  if (!key.empty() && key[0] == '\0') return std::string(1, '\0') + to_hex(key);
  if (!valid_utf8(key)) return std::string(1, '\0') + to_hex(key);
  return key;
}

std::optional<std::string> decode_key(const std::string& stored) {
  if (!stored.empty() && stored[0] == '\0') return from_hex(std::string_view(stored).substr(1));
  return stored;
}

Json encode_value(const PrefValue& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return Json{{"int", *i}};
  if (auto* f = std::get_if<float>(&v)) {
    // JSON has no NaN or infinity; they are stored by name.
    if (std::isnan(*f)) return Json{{"float", "nan"}};
    if (std::isinf(*f)) return Json{{"float", *f > 0 ? "inf" : "-inf"}};
    return Json{{"float", static_cast<double>(*f)}};  // shortest round-trip text of the exact value
  }
  const auto& s = std::get<std::string>(v);
  if (!valid_utf8(s)) return Json{{"bytes", to_hex(s)}};
  return Json{{"string", s}};
}

std::string serialize(const Map& values) {
  Json root = Json::object();
  for (const auto& [k, v] : values) root[encode_key(k)] = encode_value(v);
  return root.dump(1, '\t') + "\n";
}

// Parses a store file; nullopt and `error` when it is not a sound store.
std::optional<Map> parse_store(const std::string& text, std::string& error) {
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return error = "not valid JSON (damaged or cut short)", std::nullopt;
  if (!root.is_object()) return error = "not a JSON object", std::nullopt;
  Map out;
  for (const auto& [stored, entry] : root.items()) {
    auto key = decode_key(stored);
    auto where = "/" + (key ? *key : stored);
    if (!key) return error = where + ": damaged key", std::nullopt;
    if (!entry.is_object() || entry.size() != 1)
      return error = where + ": expected {\"int\"|\"float\"|\"string\": value}", std::nullopt;
    // The iterator itself is kept: items() hands out proxies that die with the statement.
    const auto member = entry.begin();
    const std::string& type = member.key();
    const Json& value = member.value();
    if (type == "int") {
      if (!value.is_number_integer()) return error = where + "/int: not an integer", std::nullopt;
      auto n = value.get<std::int64_t>();
      if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
        return error = where + "/int: out of range", std::nullopt;
      if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return error = where + "/int: out of range", std::nullopt;
      out.emplace(std::move(*key), static_cast<std::int32_t>(n));
    } else if (type == "float") {
      if (value.is_number()) {
        out.emplace(std::move(*key), static_cast<float>(value.get<double>()));
      } else if (value == "nan") {
        out.emplace(std::move(*key), std::numeric_limits<float>::quiet_NaN());
      } else if (value == "inf" || value == "-inf") {
        float inf = std::numeric_limits<float>::infinity();
        out.emplace(std::move(*key), value == "inf" ? inf : -inf);
      } else {
        return error = where + "/float: not a number", std::nullopt;
      }
    } else if (type == "string") {
      if (!value.is_string()) return error = where + "/string: not a string", std::nullopt;
      out.emplace(std::move(*key), value.get<std::string>());
    } else if (type == "bytes") {
      auto bytes = value.is_string() ? from_hex(value.get<std::string>()) : std::nullopt;
      if (!bytes) return error = where + "/bytes: damaged", std::nullopt;
      out.emplace(std::move(*key), std::move(*bytes));
    } else {
      return error = where + ": unknown value type '" + type + "'", std::nullopt;
    }
  }
  return out;
}

// --- files ---------------------------------------------------------------------------------------

std::string errno_text() { return std::strerror(errno); }

bool read_file(const fs::path& file, std::string& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = "cannot be read (" + errno_text() + ")", false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return error = "cannot be read", false;
  out = std::move(ss).str();
  return true;
}

bool sync_folder(const fs::path& folder, std::string& error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error = "cannot open folder " + folder.string() + ": " + errno_text(), false;
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = "cannot sync folder " + folder.string() + ": " + errno_text();
  ::close(fd);
  return ok;
}

bool write_synced(const fs::path& file, const std::string& bytes, std::string& error) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error = "cannot create " + file.string() + ": " + errno_text(), false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + file.string() + ": " + errno_text();
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + file.string() + ": " + errno_text();
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) return error = "cannot close " + file.string() + ": " + errno_text(), false;
  return true;
}

// Moves `file` to `<file>.corrupt-N` with N the first free number; never replaces anything.
std::optional<fs::path> keep_aside(const fs::path& file, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path target = file;
    target += ".corrupt-" + std::to_string(n);
    // link() fails rather than replace an existing file, unlike rename().
    if (::link(file.c_str(), target.c_str()) == 0) {
      ::unlink(file.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    // No hard links on this file system: rename after checking (a single process owns the folder).
    std::error_code ec;
    if (fs::exists(target, ec)) continue;
    fs::rename(file, target, ec);
    if (ec) return error = "cannot move it aside: " + ec.message(), std::nullopt;
    return target;
  }
  return error = "cannot move it aside: no free name", std::nullopt;
}

}  // namespace

struct PreferenceStore::Impl {
  fs::path folder;
  fs::path file;
  fs::path backup;
  fs::path temp;
  fs::path backup_temp;
  std::vector<std::string> report;
  std::function<void(std::string_view, const std::optional<PrefValue>&)> listener;
  Map values;  // main thread only

  // Shared with the writer thread, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;  // the writer waits for changes
  std::condition_variable done;  // flush waits for the writer
  Changes pending;
  bool pending_clear = false;
  std::uint64_t submitted = 0;  // changes handed over so far
  std::uint64_t written = 0;    // changes the writer has finished with (durable or failed)
  bool last_failed = false;
  bool stop = false;
  std::string last_error;
  bool persistent = true;  // false when the folder cannot be used safely: memory only

  std::thread writer;

  // Hands one change to the writer; `value` nullptr for a deletion.
  void submit(std::string_view key, const PrefValue* value) {
    {
      std::lock_guard lock(mutex);
      auto it = pending.find(key);
      if (it == pending.end()) it = pending.emplace(std::string(key), Pending{}).first;
      auto& slot = it->second;
      if (!value) slot.value.reset();
      else if (slot.value) *slot.value = *value;
      else slot.value.emplace(*value);
      slot.dirty = true;
      ++submitted;
    }
    wake.notify_one();
  }

  // The listener's optional is built only when there is a listener (it copies the value).
  void notify(std::string_view key, const PrefValue* value) const {
    if (listener) listener(key, value ? std::optional<PrefValue>(*value) : std::nullopt);
  }

  void open();
  void open_read_only();
  void run_writer(Map mirror);
  bool write_store(const std::string& bytes, std::string& error);
};

void PreferenceStore::Impl::open() {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    report.push_back("cannot use the data folder " + folder.string() + "; changes will not be saved");
    persistent = false;
    return;
  }
  // Leftovers of a writer that was stopped half way; the store file itself is always whole.
  fs::remove(temp, ec);
  fs::remove(backup_temp, ec);

  auto try_load = [&](const fs::path& path, std::string& error) -> std::optional<Map> {
    std::string text;
    if (!read_file(path, text, error)) return std::nullopt;
    return parse_store(text, error);
  };
  auto set_aside = [&](const fs::path& path, const std::string& why) -> bool {
    std::string error;
    auto aside = keep_aside(path, error);
    if (!aside) {
      report.push_back(path.filename().string() + ": " + why + "; " + error + "; changes will not be saved");
      persistent = false;
      return false;
    }
    report.push_back(path.filename().string() + ": " + why + "; kept aside as " + aside->filename().string());
    return true;
  };

  bool have_main = fs::exists(file, ec);
  if (have_main) {
    std::string error;
    if (auto loaded = try_load(file, error)) {
      values = std::move(*loaded);
      return;
    }
    if (!set_aside(file, error)) return;
  }
  if (!fs::exists(backup, ec)) {
    if (have_main) report.push_back("no previous copy; starting with an empty store");
    return;
  }
  std::string error;
  if (auto loaded = try_load(backup, error)) {
    values = std::move(*loaded);
    report.push_back(std::string(have_main ? "" : std::string(kFileName) + " is missing; ") + "loaded the previous copy " +
                     backup.filename().string());
    // Make the main file sound again at once (the writer starts from the loaded values).
    ++submitted;
    return;
  }
  if (set_aside(backup, error)) report.push_back("no sound copy left; starting with an empty store");
}

bool PreferenceStore::Impl::write_store(const std::string& bytes, std::string& error) {
  std::error_code ec;
  // The file in place is sound (it was loaded or written by us): it becomes the previous copy.
  if (fs::exists(file, ec)) {
    fs::remove(backup_temp, ec);
    if (::link(file.c_str(), backup_temp.c_str()) == 0) {
      if (::rename(backup_temp.c_str(), backup.c_str()) != 0) ::unlink(backup_temp.c_str());
    } else {
      // No hard links here: copy instead, as atomically as the store itself.
      std::string old, ignored;
      if (read_file(file, old, ignored) && write_synced(backup_temp, old, ignored))
        ::rename(backup_temp.c_str(), backup.c_str());
    }
  }
  if (!write_synced(temp, bytes, error)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    error = "cannot replace " + file.string() + ": " + errno_text();
    ::unlink(temp.c_str());
    return false;
  }
  return sync_folder(folder, error);
}

// `mirror` is what the file holds once the pending changes are applied.
void PreferenceStore::Impl::run_writer(Map mirror) {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || written < submitted; });
    if (written == submitted) break;  // stopping with nothing left
    // Taking the changes copies only what changed, under the lock; the file work runs without it.
    if (pending_clear) mirror.clear();
    pending_clear = false;
    for (auto it = pending.begin(); it != pending.end();) {
      auto& [key, slot] = *it;
      if (slot.dirty) {
        slot.dirty = false;
        if (!slot.value) {
          mirror.erase(key);
          it = pending.erase(it);
          continue;
        }
        auto m = mirror.find(key);
        if (m == mirror.end()) mirror.emplace(key, *slot.value);
        else m->second = *slot.value;
      }
      ++it;
    }
    std::uint64_t batch = submitted;
    lock.unlock();

    std::string error;
    bool ok = true;
    if (persistent) ok = write_store(serialize(mirror), error);

    lock.lock();
    written = batch;
    last_failed = !ok;
    if (!ok) last_error = error;
    done.notify_all();
  }
}

void PreferenceStore::Impl::open_read_only() {
  persistent = false;
  std::error_code ec;
  if (!fs::exists(file, ec) && !fs::exists(backup, ec)) return;
  std::string error;
  std::string text;
  if (read_file(file, text, error))
    if (auto loaded = parse_store(text, error)) {
      values = std::move(*loaded);
      return;
    }
  const std::string main_problem = fs::exists(file, ec) ? file.filename().string() + ": " + error : std::string();
  std::string backup_error;
  if (read_file(backup, text, backup_error))
    if (auto loaded = parse_store(text, backup_error)) {
      values = std::move(*loaded);
      report.push_back((main_problem.empty() ? std::string(kFileName) + " is missing" : main_problem) +
                       "; showing the previous copy " + backup.filename().string());
      return;
    }
  if (!main_problem.empty()) report.push_back(main_problem);
  if (fs::exists(backup, ec)) report.push_back(backup.filename().string() + ": " + backup_error);
  report.push_back("no sound copy; showing an empty store");
}

PreferenceStore::PreferenceStore(std::filesystem::path folder, Mode mode) : impl_(std::make_unique<Impl>()) {
  auto& m = *impl_;
  m.folder = std::move(folder);
  m.file = m.folder / kFileName;
  m.backup = m.folder / (std::string(kFileName) + ".bak");
  m.temp = m.folder / (std::string(kFileName) + ".tmp");
  m.backup_temp = m.folder / (std::string(kFileName) + ".bak.tmp");
  if (mode == Mode::ReadOnly) m.open_read_only();
  else m.open();
  m.writer = std::thread([&m, mirror = m.values]() mutable { m.run_writer(std::move(mirror)); });
}

PreferenceStore::~PreferenceStore() {
  flush();
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  impl_->wake.notify_one();
  impl_->writer.join();
}

bool PreferenceStore::has_key(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

std::int32_t PreferenceStore::get_int(std::string_view key, std::int32_t fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return fallback;
  auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::get_float(std::string_view key, float fallback) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return fallback;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::get_string(std::string_view key, std::string_view fallback) const {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

std::optional<PrefValue> PreferenceStore::get(std::string_view key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}

void PreferenceStore::set_int(std::string_view key, std::int32_t value) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) it = impl_->values.emplace(std::string(key), value).first;
  else it->second = value;
  impl_->submit(key, &it->second);
  impl_->notify(key, &it->second);
}

void PreferenceStore::set_float(std::string_view key, float value) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) it = impl_->values.emplace(std::string(key), value).first;
  else it->second = value;
  impl_->submit(key, &it->second);
  impl_->notify(key, &it->second);
}

void PreferenceStore::set_string(std::string_view key, std::string_view value) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) {
    it = impl_->values.emplace(std::string(key), std::string(value)).first;
  } else if (auto* s = std::get_if<std::string>(&it->second)) {
    s->assign(value);  // reuses the stored string's buffer
  } else {
    it->second = std::string(value);
  }
  impl_->submit(key, &it->second);
  impl_->notify(key, &it->second);
}

void PreferenceStore::delete_key(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->submit(key, nullptr);
  impl_->notify(key, nullptr);
}

void PreferenceStore::delete_all() {
  Map old;
  old.swap(impl_->values);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->pending.clear();
    impl_->pending_clear = true;
    ++impl_->submitted;
  }
  impl_->wake.notify_one();
  for (const auto& [k, v] : old) impl_->notify(k, nullptr);
}

std::vector<std::pair<std::string, PrefValue>> PreferenceStore::entries() const {
  return {impl_->values.begin(), impl_->values.end()};
}

void PreferenceStore::flush() {
  auto& m = *impl_;
  std::unique_lock lock(m.mutex);
  // A write that failed is tried once more: the disk may have room again.
  if (m.last_failed && m.written == m.submitted) {
    ++m.submitted;
    m.wake.notify_one();
  }
  std::uint64_t target = m.submitted;
  m.done.wait(lock, [&] { return m.written >= target; });
}

void PreferenceStore::set_write_listener(std::function<void(std::string_view, const std::optional<PrefValue>&)> fn) {
  impl_->listener = std::move(fn);
}

const std::vector<std::string>& PreferenceStore::open_report() const { return impl_->report; }

const std::filesystem::path& PreferenceStore::file() const { return impl_->file; }

}  // namespace eng
