#include "platform/prefs/PreferenceStore.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/NameSuggest.h"
#include "platform/prefs/FileSystem.h"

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
// A WebAssembly build without threads (no cross-origin isolation) has no writer thread: a failed
// save is then tried again at the next change or flush, not on a timer.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

// --- encoding ------------------------------------------------------------------------------------
// The JSON writer refuses text that is not UTF-8, and a throw on the writer thread would end the
// process. Such keys and strings are stored in hex instead, so every byte string survives.

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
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

// Reads a store file entry by entry, so that one bad entry, or a file cut short, costs only what is
// damaged: every entry read whole is kept, and each problem is named by its key.
class StoreReader final : public nlohmann::json_sax<Json> {
 public:
  Map values;
  std::vector<std::string> problems;

  bool null() override { return scalar(Json()); }
  bool boolean(bool b) override { return scalar(Json(b)); }
  bool number_integer(number_integer_t n) override { return scalar(Json(n)); }
  bool number_unsigned(number_unsigned_t n) override { return scalar(Json(n)); }
  bool number_float(number_float_t d, const string_t&) override { return scalar(Json(d)); }
  bool string(string_t& s) override { return scalar(Json(std::move(s))); }
  bool binary(binary_t&) override { return scalar(Json()); }

  bool start_object(std::size_t) override {
    if (depth_ == 1) begin_entry();
    else if (depth_ == 2) bad_member("a number or text");
    ++depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return not_an_object();
    if (depth_ == 1) begin_entry(), entry_problem_ = where_ + ": expected {\"int\"|\"float\"|\"string\": value}";
    else if (depth_ == 2) bad_member("a number or text");
    ++depth_;
    return true;
  }
  bool end_object() override { return end(); }
  bool end_array() override { return end(); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      key_ = decode_key(k);
      // A NUL in a damaged key would end the message: the key is shown escaped.
      where_ = "/" + one_line(key_ ? *key_ : k);
    } else if (depth_ == 2) {
      type_ = std::move(k);
      ++members_;
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    problems.push_back("damaged or cut short at byte " + std::to_string(position > 0 ? position - 1 : 0));
    return false;
  }

 private:
  bool not_an_object() {
    problems.emplace_back("not a JSON object");
    return false;
  }
  void begin_entry() {
    members_ = 0;
    value_.reset();
    entry_problem_.clear();
  }
  void bad_member(const char* expected) {
    if (entry_problem_.empty()) entry_problem_ = where_ + "/" + type_ + ": expected " + expected;
  }
  bool end() {
    if (--depth_ == 1) finish_entry();
    return true;
  }
  void finish_entry() {
    if (!key_) entry_problem_ = where_ + ": damaged key";
    if (entry_problem_.empty() && (members_ != 1 || !value_))
      entry_problem_ = where_ + ": expected {\"int\"|\"float\"|\"string\": value}";
    if (!entry_problem_.empty()) {
      problems.push_back(std::move(entry_problem_));
      return;
    }
    values.insert_or_assign(std::move(*key_), std::move(*value_));
  }

  bool scalar(const Json& value) {
    if (depth_ == 0) return not_an_object();
    if (depth_ == 1) {
      problems.push_back(where_ + ": expected {\"int\"|\"float\"|\"string\": value}");
      return true;
    }
    if (depth_ > 2 || members_ != 1 || !entry_problem_.empty()) return true;
    auto problem = [&](const char* what) { entry_problem_ = where_ + "/" + type_ + ": " + what; };
    if (type_ == "int") {
      if (!value.is_number_integer()) return problem("not an integer"), true;
      if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                     : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                        value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
        return problem("out of range"), true;
      value_ = static_cast<std::int32_t>(value.get<std::int64_t>());
    } else if (type_ == "float") {
      if (value.is_number()) {
        // A finite number past the float range would become infinity without a word.
        const auto f = static_cast<float>(value.get<double>());
        if (std::isinf(f)) return problem("out of range for a float"), true;
        value_ = f;
      } else if (value == "nan") {
        value_ = std::numeric_limits<float>::quiet_NaN();
      } else if (value == "inf" || value == "-inf") {
        const float inf = std::numeric_limits<float>::infinity();
        value_ = value == "inf" ? inf : -inf;
      } else {
        problem("not a number");
      }
    } else if (type_ == "string") {
      if (!value.is_string()) return problem("not a string"), true;
      value_ = value.get<std::string>();
    } else if (type_ == "bytes") {
      auto bytes = value.is_string() ? from_hex(value.get<std::string>()) : std::nullopt;
      if (!bytes) return problem("damaged"), true;
      value_ = std::move(*bytes);
    } else {
      entry_problem_ = where_ + ": unknown value type '" + type_ + "'";
    }
    return true;
  }

  std::size_t depth_ = 0;  // 1: in the root object, 2: in an entry, more: inside a bad member
  std::optional<std::string> key_;
  std::string where_, type_, entry_problem_;
  int members_ = 0;
  std::optional<PrefValue> value_;
};

struct StoreContent {
  Map values;                         // every entry read whole
  std::vector<std::string> problems;  // empty: the file is sound
};

StoreContent parse_store(const std::string& text) {
  StoreReader reader;
  Json::sax_parse(text, &reader, Json::input_format_t::json, true, false);
  return {std::move(reader.values), std::move(reader.problems)};
}

// The problems of one file on one line: the first few, and how many more.
std::string summarize(const std::vector<std::string>& problems) {
  constexpr std::size_t kShown = 3;
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) out += (i ? "; " : "") + problems[i];
  if (problems.size() > kShown) out += "; and " + std::to_string(problems.size() - kShown) + " more";
  return out;
}

// --- files ---------------------------------------------------------------------------------------

// Far beyond any store we write: a larger file is damage, not data.
constexpr std::size_t kMaxStoreBytes = std::size_t{64} << 20;

std::string describe(const std::error_code& ec) { return ec.message(); }

std::error_code write_synced(FileSystem& files, const fs::path& file, std::string_view bytes) {
  FileSystem::Handle handle = -1;
  if (auto ec = files.create(file, handle)) return ec;
  std::error_code ec = files.write(handle, bytes);
  if (!ec) ec = files.sync(handle);
  const std::error_code closed = files.close(handle);
  return ec ? ec : closed;
}

// Moves `file` to `<file>.corrupt-N` with N the first free number; never replaces anything.
std::optional<fs::path> keep_aside(FileSystem& files, const fs::path& file, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path target = file;
    target += ".corrupt-" + std::to_string(n);
    const std::error_code ec = files.rename_no_replace(file, target);
    if (!ec) return target;
    if (ec == std::errc::file_exists) continue;
    return error = describe(ec), std::nullopt;
  }
  return error = "no free name", std::nullopt;
}

}  // namespace

struct PreferenceStore::Impl {
  FileSystem* files = nullptr;
  fs::path folder;
  fs::path file;
  fs::path backup;
  fs::path temp;
  fs::path backup_temp;
  std::vector<std::string> report;
  std::function<void(std::string_view, const std::optional<PrefValue>&)> listener;
  Map values;                             // main thread only
  std::optional<std::string> file_bytes;  // what the store file in place holds, when it is sound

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
  bool failure_reported = false;   // save_problem() has told of the current run of failures
  bool retry_delay_reset = false;  // a save succeeded: the next failure waits the shortest time
  // Empty while the folder can be written; otherwise why nothing is saved (memory only).
  std::string not_persistent;
  bool read_only = false;  // Mode::ReadOnly: open() changes nothing on disk
  std::chrono::milliseconds save_interval{0};
  std::uint64_t flush_requests = 0;  // a flush made after a save's changes were taken cuts the wait short

  std::thread writer;
  // Without threads (a browser page that is not cross-origin isolated) the same writes run on the
  // caller's thread, at each change and flush, from this copy of what the file holds.
  bool inline_writes = !kWriterThread;
  Map inline_mirror;

  // The writer deals with what was submitted: woken, or at once when writes are inline.
  void kick(std::unique_lock<std::mutex>& lock) {
    if (!inline_writes) {
      lock.unlock();
      wake.notify_one();
      return;
    }
    if (written < submitted) write_batch(inline_mirror, lock);
  }

  // Hands one change to the writer; `value` nullptr for a deletion.
  void submit(std::string_view key, const PrefValue* value) {
    {
      std::unique_lock lock(mutex);
      auto it = pending.find(key);
      if (it == pending.end()) it = pending.emplace(std::string(key), Pending{}).first;
      auto& slot = it->second;
      if (!value) slot.value.reset();
      else if (slot.value) *slot.value = *value;
      else slot.value.emplace(*value);
      slot.dirty = true;
      ++submitted;
      if (inline_writes) {
        kick(lock);
        return;
      }
    }
    wake.notify_one();
  }

  // The listener's optional is built only when there is a listener (it copies the value).
  void notify(std::string_view key, const PrefValue* value) const {
    if (listener) listener(key, value ? std::optional<PrefValue>(*value) : std::nullopt);
  }

  void open();
  void run_writer(Map mirror);
  // Takes the pending changes into `mirror` and writes it; `lock` is held on entry and on return.
  void write_batch(Map& mirror, std::unique_lock<std::mutex>& lock);
  bool write_store(const std::string& bytes, std::string& error);
};

void PreferenceStore::Impl::open() {
  if (read_only) {
    not_persistent = "the store was opened read-only";
  } else {
    if (auto ec = files->make_folder(folder)) {
      not_persistent = "cannot use the data folder " + folder.string() + " (" + describe(ec) + ")";
      report.push_back(not_persistent + "; changes will not be saved");
      return;
    }
    // Leftovers of a writer that was stopped half way; the store file itself is always whole.
    (void)files->remove(temp);
    (void)files->remove(backup_temp);
  }

  struct Read {
    bool present = false;
    std::string text;
    StoreContent content;
    [[nodiscard]] bool sound() const { return present && content.problems.empty(); }
  };
  auto read = [&](const fs::path& path) {
    Read r;
    const std::error_code ec = files->read(path, r.text, kMaxStoreBytes);
    if (ec == std::errc::no_such_file_or_directory) return r;
    r.present = true;
    if (ec) r.content.problems.push_back("cannot be read (" + describe(ec) + ")");
    else r.content = parse_store(r.text);
    return r;
  };
  // A damaged file is never overwritten: it goes aside, or, when it cannot, nothing is saved.
  auto set_aside = [&](const fs::path& path, const std::string& why) {
    if (read_only) {
      report.push_back(path.filename().string() + ": " + why);
      return;
    }
    std::string error;
    if (auto aside = keep_aside(*files, path, error)) {
      report.push_back(path.filename().string() + ": " + why + "; kept aside as " + aside->filename().string());
      return;
    }
    report.push_back(path.filename().string() + ": " + why + "; cannot move it aside (" + error +
                     "); changes will not be saved");
    if (not_persistent.empty())
      not_persistent = "the damaged " + path.filename().string() + " cannot be moved aside (" + error + ")";
  };

  Read main = read(file);
  if (main.sound()) {
    values = std::move(main.content.values);
    file_bytes = std::move(main.text);
    return;
  }
  if (main.present) set_aside(file, summarize(main.content.problems));
  Read previous = read(backup);
  if (previous.sound()) {
    // The previous copy is one whole snapshot; it wins over the pieces of a damaged file.
    values = std::move(previous.content.values);
    report.push_back(std::string(main.present ? "" : std::string(kFileName) + " is missing; ") +
                     "loaded the previous copy " + backup.filename().string());
  } else {
    if (previous.present) set_aside(backup, summarize(previous.content.problems));
    // No sound copy: every entry read whole is kept, the newer file's over the older one's.
    values = std::move(previous.content.values);
    for (auto& [key, value] : main.content.values) values.insert_or_assign(key, std::move(value));
    if (!main.present) {
      if (previous.present) report.push_back("no store file and no sound copy");
    } else if (values.empty()) {
      report.push_back("no sound copy left; starting with an empty store");
    }
    if (!values.empty())
      report.push_back("no sound copy left; kept the " + std::to_string(values.size()) + " entries that could be read");
  }
  // Make the main file sound again at once (the writer starts from the loaded values).
  if ((main.present || previous.present) && !read_only) ++submitted;
}

bool PreferenceStore::Impl::write_store(const std::string& bytes, std::string& error) {
  // The file in place is sound (it was loaded or written by us): it becomes the previous copy. The
  // copy is a file of its own, so that damage to one never reaches the other. A copy that cannot
  // be made leaves the older one; the save itself still goes ahead.
  if (file_bytes) {
    if (write_synced(*files, backup_temp, *file_bytes) || files->rename(backup_temp, backup))
      (void)files->remove(backup_temp);
  }
  if (auto ec = write_synced(*files, temp, bytes)) {
    error = "cannot write " + temp.string() + " (" + describe(ec) + ")";
    (void)files->remove(temp);
    return false;
  }
  if (auto ec = files->rename(temp, file)) {
    error = "cannot replace " + file.string() + " (" + describe(ec) + ")";
    (void)files->remove(temp);
    return false;
  }
  file_bytes = bytes;
  if (auto ec = files->sync_folder(folder)) {
    error = "cannot sync the folder " + folder.string() + " (" + describe(ec) + ")";
    return false;
  }
  return true;
}

void PreferenceStore::Impl::write_batch(Map& mirror, std::unique_lock<std::mutex>& lock) {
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
  const bool persistent = not_persistent.empty();
  lock.unlock();

  std::string error = not_persistent;
  const bool ok = persistent && write_store(serialize(mirror), error);

  lock.lock();
  written = batch;
  last_failed = !ok;
  if (ok) {
    retry_delay_reset = true;
    failure_reported = false;
  } else {
    last_error = error;
  }
  done.notify_all();
}

// `mirror` is what the file holds once the pending changes are applied. A save that fails is tried
// again after a pause that grows up to kMaxRetryDelay (the disk may get room, the folder may come
// back), and at once on the next change or flush.
void PreferenceStore::Impl::run_writer(Map mirror) {
  using namespace std::chrono_literals;
  constexpr auto kFirstRetryDelay = 500ms;
  constexpr auto kMaxRetryDelay = 16s;
  auto retry_delay = kFirstRetryDelay;
  std::unique_lock lock(mutex);
  for (;;) {
    const auto has_work = [&] { return stop || written < submitted; };
    if (last_failed && not_persistent.empty()) {
      if (!wake.wait_for(lock, retry_delay, has_work)) {  // time to try again
        ++submitted;
        retry_delay = std::min<std::chrono::milliseconds>(retry_delay * 2, kMaxRetryDelay);
      }
    } else {
      wake.wait(lock, has_work);
    }
    if (written == submitted) break;  // stopping with nothing left
    const std::uint64_t flushes_served = flush_requests;
    write_batch(mirror, lock);
    if (retry_delay_reset) retry_delay = kFirstRetryDelay;
    retry_delay_reset = false;
    if (!last_failed && save_interval.count() > 0)
      wake.wait_for(lock, save_interval, [&] { return stop || flush_requests != flushes_served; });
  }
}

PreferenceStore::PreferenceStore(std::filesystem::path folder, FileSystem& files)
    : PreferenceStore(std::move(folder), Mode::ReadWrite, files) {}

PreferenceStore::PreferenceStore(std::filesystem::path folder, Mode mode, FileSystem& files)
    : impl_(std::make_unique<Impl>()) {
  auto& m = *impl_;
  m.files = &files;
  m.read_only = mode == Mode::ReadOnly;
  m.folder = std::move(folder);
  m.file = m.folder / kFileName;
  m.backup = m.folder / (std::string(kFileName) + ".bak");
  m.temp = m.folder / (std::string(kFileName) + ".tmp");
  m.backup_temp = m.folder / (std::string(kFileName) + ".bak.tmp");
  m.open();
  if (m.inline_writes) {
    m.inline_mirror = m.values;
    std::unique_lock lock(m.mutex);
    m.kick(lock);
    return;
  }
  m.writer = std::thread([&m, mirror = m.values]() mutable { m.run_writer(std::move(mirror)); });
}

PreferenceStore::~PreferenceStore() {
  flush();
  if (impl_->inline_writes) return;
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
    std::unique_lock lock(impl_->mutex);
    impl_->pending.clear();
    impl_->pending_clear = true;
    ++impl_->submitted;
    impl_->kick(lock);
  }
  for (const auto& [k, v] : old) impl_->notify(k, nullptr);
}

std::vector<std::pair<std::string, PrefValue>> PreferenceStore::entries() const {
  return {impl_->values.begin(), impl_->values.end()};
}

void PreferenceStore::set_save_interval(std::chrono::milliseconds interval) {
  std::lock_guard lock(impl_->mutex);
  impl_->save_interval = interval;
}

bool PreferenceStore::flush() {
  auto& m = *impl_;
  std::unique_lock lock(m.mutex);
  ++m.flush_requests;
  m.wake.notify_one();
  const auto wait_for_writer = [&] {
    const std::uint64_t target = m.submitted;
    if (m.inline_writes) m.kick(lock);
    else m.done.wait(lock, [&] { return m.written >= target; });
  };
  wait_for_writer();
  // A save that failed is tried once more: the disk may have room again.
  if (m.last_failed && m.not_persistent.empty()) {
    ++m.submitted;
    if (!m.inline_writes) m.wake.notify_one();
    wait_for_writer();
  }
  return !m.last_failed;
}

std::optional<std::string> PreferenceStore::save_problem() {
  auto& m = *impl_;
  std::lock_guard lock(m.mutex);
  // Once per run of failures: the retries of the same trouble say nothing new.
  if (!m.last_failed || m.failure_reported) return std::nullopt;
  m.failure_reported = true;
  return "changes could not be saved: " + m.last_error;
}

std::string PreferenceStore::last_save_error() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_failed ? impl_->last_error : std::string();
}

void PreferenceStore::set_write_listener(std::function<void(std::string_view, const std::optional<PrefValue>&)> fn) {
  impl_->listener = std::move(fn);
}

const std::vector<std::string>& PreferenceStore::open_report() const { return impl_->report; }

const std::filesystem::path& PreferenceStore::file() const { return impl_->file; }

FileSystem& PreferenceStore::default_files() { return FileSystem::os(); }

}  // namespace eng
