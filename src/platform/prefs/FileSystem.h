// The file operations the preference store makes, behind an interface so that a test can fail or
// stop the store at any single one of them and check what a restart finds.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace eng {

// Errors of our own beside the system's: what a store file must be and is not.
// browser_storage: the browser's storage (IndexedDB) did not take the last write of the folder.
enum class FileError { not_regular = 1, too_large, browser_storage };
const std::error_category& file_error_category();
inline std::error_code make_error_code(FileError e) { return {static_cast<int>(e), file_error_category()}; }

class FileSystem {
 public:
  using Handle = int;
  virtual ~FileSystem() = default;

  // Reads a whole regular file of at most `limit` bytes. A missing file is
  // errc::no_such_file_or_directory; a FIFO, device or folder is FileError::not_regular (never
  // waited on); a longer file is FileError::too_large.
  virtual std::error_code read(const std::filesystem::path& file, std::string& out, std::size_t limit) = 0;
  // Creates the folder and its parents; fine when it is already a folder.
  virtual std::error_code make_folder(const std::filesystem::path& folder) = 0;
  // Opens `file` for writing, created or emptied.
  virtual std::error_code create(const std::filesystem::path& file, Handle& out) = 0;
  // Writes all of `bytes` (an error may leave part of them written).
  virtual std::error_code write(Handle handle, std::string_view bytes) = 0;
  virtual std::error_code sync(Handle handle) = 0;
  virtual std::error_code close(Handle handle) = 0;
  // Replaces `to` by `from` atomically.
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Moves `from` to `to` only when `to` does not exist (errc::file_exists otherwise).
  virtual std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes a file; fine when it is absent.
  virtual std::error_code remove(const std::filesystem::path& file) = 0;
  // Makes the folder's entries (creations, renames) durable.
  virtual std::error_code sync_folder(const std::filesystem::path& folder) = 0;

  // The operating system's files.
  static FileSystem& os();
};

}  // namespace eng

template <>
struct std::is_error_code_enum<eng::FileError> : std::true_type {};
