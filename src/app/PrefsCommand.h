// `dravik prefs`: reads and edits the preference store of a data folder, as QA does on a device.
#pragma once
#include <filesystem>
#include <string>

namespace app {

struct PrefsRequest {
  std::string op;  // list, get, set, delete
  std::string key;
  std::string type;  // int, float, string (set)
  std::string value;
};

int run_prefs(const std::filesystem::path& data_dir, const PrefsRequest& request);

}  // namespace app
