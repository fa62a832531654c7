// The preference store: int, float and string values by key, persisted under the data folder.
// A write changes memory at once; a writer thread makes it durable by atomic replace within the
// frame. flush() (pause, focus loss, quit) makes it durable before returning. A store file that
// cannot be read is kept aside, never overwritten, and the last good copy is used instead.
#pragma once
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

using PrefValue = std::variant<std::int32_t, float, std::string>;

class PreferenceStore {
 public:
  // ReadWrite opens (or creates) the store and repairs what it finds; ReadOnly (for tools that only
  // look) reads the store, or its previous copy when the store is unreadable, and changes nothing on
  // disk: no folder made, no file kept aside or rewritten, writes stay in memory.
  enum class Mode { ReadWrite, ReadOnly };

  // Opens the store in `folder`. Problems found while opening are in open_report().
  explicit PreferenceStore(std::filesystem::path folder, Mode mode = Mode::ReadWrite);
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

  // Blocks until everything written so far is durable on disk.
  void flush();
  // Called on every write with the key and its new value (nullopt: deleted); for the trace.
  void set_write_listener(std::function<void(std::string_view, const std::optional<PrefValue>&)> fn);

  // What opening found: empty when the store file was sound or absent; otherwise lines saying what
  // was kept aside and which copy was used.
  [[nodiscard]] const std::vector<std::string>& open_report() const;
  [[nodiscard]] const std::filesystem::path& file() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
