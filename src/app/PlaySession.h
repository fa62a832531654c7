// One run of the game: the World, the preference store, the content, the simulated services and
// the game's components, wired together, the main scene loaded, frames driven until the end.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"

namespace app {

struct PlayOptions {
  bool headless = false;
  std::filesystem::path data_dir;
  std::filesystem::path content_dir;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> script;  // where the steps came from ("-": standard input)
  std::vector<ScriptStep> script_steps;          // read and checked (load_script) before the run
  std::optional<std::filesystem::path> trace;  // "-" is standard output
  std::optional<std::filesystem::path> services;
  double until = -1;  // game seconds; < 0: run until the script or the player quits
  bool strict = false;
  std::string scene = "Scenes/Main";
};

// Runs the game; returns the process exit status (0 unless the game itself failed, or a script step
// failed under --strict). Problems go to standard error with their place.
int run_play(const PlayOptions& options);

// The default data folder: $XDG_DATA_HOME/dravik, else ~/.local/share/dravik.
std::filesystem::path default_data_dir();
// The content tree this build ships with.
std::filesystem::path default_content_dir();

}  // namespace app
