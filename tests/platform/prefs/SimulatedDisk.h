// An in-memory disk for the preference store that can fail or stop at any one file operation and
// then lose, as a power cut does, everything not yet made durable: file contents count from their
// last sync, folder entries (creations, renames, removals) from the last folder sync.
#pragma once
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/prefs/FileSystem.h"

namespace prefs_test {

class SimulatedDisk final : public eng::FileSystem {
 public:
  enum class Fault {
    fail,  // the operation reports an error (a write keeps half its bytes first) and the store goes on
    stop,  // the process stops before the operation: nothing more reaches the disk
  };

  SimulatedDisk() = default;
  // A copy is an independent disk with the same files, durable and not.
  SimulatedDisk(const SimulatedDisk& other) {
    std::lock_guard lock(other.mutex_);
    std::map<const Inode*, std::shared_ptr<Inode>> copies;
    auto copy = [&](const std::shared_ptr<Inode>& inode) {
      auto& c = copies[inode.get()];
      if (!c) c = std::make_shared<Inode>(*inode);
      return c;
    };
    for (const auto& [name, inode] : other.names_) names_[name] = copy(inode);
    for (const auto& [name, inode] : other.durable_names_) durable_names_[name] = copy(inode);
  }

  // Operation number `n` from now (1 = the next) meets `fault`.
  void inject(std::size_t n, Fault fault) {
    std::lock_guard lock(mutex_);
    fault_at_ = ops_ + n;
    fault_ = fault;
  }
  // Every change fails as on a read-only folder (reads still work).
  void set_read_only(bool read_only) {
    std::lock_guard lock(mutex_);
    read_only_ = read_only;
  }
  // Operations that change the disk, counted since construction.
  [[nodiscard]] std::size_t operations() const {
    std::lock_guard lock(mutex_);
    return ops_;
  }
  [[nodiscard]] bool stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  // Power cut and reboot: only what was durable remains; faults are cleared.
  void restart() {
    std::lock_guard lock(mutex_);
    names_ = durable_names_;
    for (auto& [name, inode] : names_) inode->data = inode->durable;
    handles_.clear();
    stopped_ = false;
    fault_at_ = 0;
  }
  // A durable file, as if written long ago.
  void put(const std::string& name, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    auto inode = std::make_shared<Inode>(Inode{bytes, bytes});
    names_[name] = inode;
    durable_names_[name] = inode;
  }
  [[nodiscard]] bool has(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return names_.count(name) > 0;
  }

  std::error_code read(const std::filesystem::path& file, std::string& out, std::size_t limit) override {
    std::lock_guard lock(mutex_);
    auto it = names_.find(file.string());
    if (it == names_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (it->second->data.size() > limit) return eng::FileError::too_large;
    out = it->second->data;
    return {};
  }
  std::error_code make_folder(const std::filesystem::path&) override { return {}; }
  std::error_code create(const std::filesystem::path& file, Handle& out) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    auto& inode = names_[file.string()];
    if (inode) inode->data.clear();  // truncated in place, like O_TRUNC
    else inode = std::make_shared<Inode>();
    out = next_handle_++;
    handles_[out] = inode;
    return {};
  }
  std::error_code write(Handle handle, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(handle);
    if (auto ec = begin()) {
      // A failed write may still have put part of its bytes down.
      if (!stopped_ && it != handles_.end()) it->second->data.append(bytes.substr(0, bytes.size() / 2));
      return ec;
    }
    if (it == handles_.end()) return std::make_error_code(std::errc::bad_file_descriptor);
    it->second->data.append(bytes);
    return {};
  }
  std::error_code sync(Handle handle) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return std::make_error_code(std::errc::bad_file_descriptor);
    it->second->durable = it->second->data;
    return {};
  }
  std::error_code close(Handle handle) override {
    std::lock_guard lock(mutex_);
    handles_.erase(handle);  // a descriptor is gone even when close reports an error
    return begin();
  }
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    return move(from.string(), to.string());
  }
  std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    if (names_.count(to.string())) return std::make_error_code(std::errc::file_exists);
    return move(from.string(), to.string());
  }
  std::error_code remove(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    names_.erase(file.string());
    return {};
  }
  std::error_code sync_folder(const std::filesystem::path&) override {
    std::lock_guard lock(mutex_);
    if (auto ec = begin()) return ec;
    durable_names_ = names_;
    return {};
  }

 private:
  struct Inode {
    std::string data;     // what reads see now
    std::string durable;  // what survives a power cut
  };

  // Counts one changing operation and says whether it fails.
  std::error_code begin() {
    if (stopped_) return std::make_error_code(std::errc::io_error);
    if (read_only_) return std::make_error_code(std::errc::read_only_file_system);
    if (++ops_ != fault_at_) return {};
    if (fault_ == Fault::stop) stopped_ = true;
    return std::make_error_code(fault_ == Fault::stop ? std::errc::io_error : std::errc::no_space_on_device);
  }
  std::error_code move(const std::string& from, const std::string& to) {
    auto it = names_.find(from);
    if (it == names_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    auto inode = it->second;
    names_.erase(it);
    names_[to] = std::move(inode);
    return {};
  }

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Inode>> names_, durable_names_;
  std::map<Handle, std::shared_ptr<Inode>> handles_;
  Handle next_handle_ = 3;
  std::size_t ops_ = 0;
  std::size_t fault_at_ = 0;
  Fault fault_ = Fault::fail;
  bool stopped_ = false;
  bool read_only_ = false;
};

}  // namespace prefs_test
