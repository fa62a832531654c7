// Checks a folder named on the command line without letting a file system error escape.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace app {

// Why `folder` cannot be used ("" when it can): `missing` when there is no folder there, or why it
// cannot be reached (a parent that cannot be searched, a loop of links, a name too long).
inline std::string folder_problem(const std::filesystem::path& folder, const std::string& missing) {
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (status.type() == std::filesystem::file_type::not_found) return missing;
  if (ec) return "cannot be reached: " + ec.message();
  return std::filesystem::is_directory(status) ? std::string() : missing;
}

}  // namespace app
