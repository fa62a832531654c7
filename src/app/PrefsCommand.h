// `dravik prefs`: reads and edits the preference store of a data folder, as QA does on a device.
// Reading commands (list, get) open the store read-only and change nothing on disk; set knows the
// game's keys and their types (refusing a misspelt key or a wrong type unless forced) and creates
// a missing data folder.
#pragma once
#include <filesystem>
#include <string>

namespace app {

struct PrefsRequest {
  std::string op;  // list, get, set, delete
  std::string key;
  std::string type;  // int, float, string (set)
  std::string value;
  bool force = false;  // set: store a key the game does not know, or a type it does not read
  bool all = false;    // list: every key the game knows, stored or not, with its default
  bool json = false;   // list: one JSON array instead of tab-separated lines
};

int run_prefs(const std::filesystem::path& data_dir, const PrefsRequest& request);

}  // namespace app
