// The preference store: int, float and string values by key, persisted under the data folder.
// A write changes memory at once; a writer thread makes it durable by atomic replace within the
// frame. flush() (pause, focus loss, quit) makes it durable before returning. A store file that
// cannot be read is kept aside, never overwritten, and the last good copy is used instead (without
// one, every entry that could be read). A save that fails is retried and reported by save_problem().
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class FileSystem;
using PrefValue = std::variant<std::int32_t, float, std::string>;

class PreferenceStore {
 public:
  // Opens (or creates) the store in `folder`. Problems found while opening are in open_report().
  // All file work goes through `files`, which must outlive the store.
  explicit PreferenceStore(std::filesystem::path folder, FileSystem& files = default_files());
  // ReadOnly (for tools that only look) reads the store as opening does, the previous copy when the
  // store is unreadable, but changes nothing on disk: no folder made, no file kept aside or
  // rewritten; writes stay in memory.
  enum class Mode { ReadWrite, ReadOnly };
  PreferenceStore(std::filesystem::path folder, Mode mode, FileSystem& files = default_files());
  ~PreferenceStore();  // flushes
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  [[nodiscard]] bool has_key(std::string_view key) const;
  [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  [[nodiscard]] float get_float(std::string_view key, float fallback = 0) const;
  [[nodiscard]] std::string get_string(std::string_view key, std::string_view fallback = "") const;
  [[nodiscard]] std::optional<PrefValue> get(std::string_view key) const;
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  void delete_key(std::string_view key);
  void delete_all();
  // Every key and value, sorted by key.
  [[nodiscard]] std::vector<std::pair<std::string, PrefValue>> entries() const;

  // Coalesces saves: after a save the writer waits this long (real time) before the next one,
  // unless a flush asks; writes meanwhile go into that next save. Zero (the default) saves each
  // change within the frame. Meant for headless runs, which play many frames in a millisecond.
  void set_save_interval(std::chrono::milliseconds interval);
  // Blocks until the writer has dealt with everything written so far (a failed save is tried once
  // more first); true when all of it is durable on disk.
  bool flush();
  // Why saving fails, once per run of failures (nullopt while saves succeed or after telling).
  [[nodiscard]] std::optional<std::string> save_problem();
  // Why the last save failed; empty when it succeeded.
  [[nodiscard]] std::string last_save_error() const;
  // Called on every write with the key and its new value (nullopt: deleted); for the trace.
  void set_write_listener(std::function<void(std::string_view, const std::optional<PrefValue>&)> fn);

  // What opening found: empty when the store file was sound or absent; otherwise lines saying what
  // was kept aside and which copy was used.
  [[nodiscard]] const std::vector<std::string>& open_report() const;
  [[nodiscard]] const std::filesystem::path& file() const;

 private:
  static FileSystem& default_files();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
