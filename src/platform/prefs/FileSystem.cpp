#include "platform/prefs/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int code) const override {
    switch (static_cast<FileError>(code)) {
      case FileError::not_regular: return "not a regular file";
      case FileError::too_large: return "too large";
      case FileError::browser_storage: return "the browser's storage refused the last write";
    }
    return "unknown file error";
  }
};

class OsFileSystem final : public FileSystem {
 public:
  std::error_code read(const std::filesystem::path& file, std::string& out, std::size_t limit) override {
    // Non-blocking, so that opening a FIFO does not wait for a writer; checked before reading.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return last_error();
    std::error_code result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      result = last_error();
    } else if (!S_ISREG(info.st_mode)) {
      result = FileError::not_regular;
    } else if (static_cast<std::size_t>(info.st_size) > limit) {
      result = FileError::too_large;
    } else {
      out.clear();
      char buffer[1 << 14];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          result = last_error();
          break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > limit) {  // grew while being read
          result = FileError::too_large;
          break;
        }
      }
    }
    ::close(fd);
    return result;
  }

  std::error_code make_folder(const std::filesystem::path& folder) override {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec;
    if (!std::filesystem::is_directory(folder, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return {};
  }

  std::error_code create(const std::filesystem::path& file, Handle& out) override {
    out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    return out < 0 ? last_error() : std::error_code{};
  }

  std::error_code write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(handle, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return last_error();
      if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  std::error_code sync(Handle handle) override { return ::fsync(handle) == 0 ? std::error_code{} : last_error(); }
  std::error_code close(Handle handle) override { return ::close(handle) == 0 ? std::error_code{} : last_error(); }

  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : last_error();
  }

  std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
#endif
    // A file system without the no-replace flag: a single process owns the folder, so check first.
    std::error_code ec;
    if (std::filesystem::symlink_status(to, ec).type() != std::filesystem::file_type::not_found)
      return ec ? ec : std::make_error_code(std::errc::file_exists);
    return rename(from, to);
  }

  std::error_code remove(const std::filesystem::path& file) override {
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return {};
    return last_error();
  }

  std::error_code sync_folder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    std::error_code result = ::fsync(fd) == 0 ? std::error_code{} : last_error();
    ::close(fd);
#ifdef __EMSCRIPTEN__
    // In a browser the folder is a copy in memory of one kept in IndexedDB (the page's
    // dravikStorage): syncing writes it through, which finishes later. A write of the browser's
    // storage that failed (quota, private mode, storage cleared) fails this sync, so the store
    // reports a failed save and tries again; the browser's copy is retried until it takes.
    if (!result) {
      const int stored = EM_ASM_INT({ return Module.dravikStorage ? Module.dravikStorage.sync() : 1; });
      if (!stored) result = FileError::browser_storage;
    }
#endif
    return result;
  }
};

}  // namespace

const std::error_category& file_error_category() {
  static const FileErrorCategory category;
  return category;
}

FileSystem& FileSystem::os() {
  static OsFileSystem files;
  return files;
}

}  // namespace eng
