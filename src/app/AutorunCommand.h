// `dravik autorun`: the play-through recorder headless. Plays levels by itself in the test scene,
// writes the timing and sound texts and an SVG chart of the timings into the output folder, prints
// a one-line summary, and exits 0 when the run reached its planned end.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Commands.h"

namespace app {

struct AutorunOptions {
  std::filesystem::path data_dir;
  std::filesystem::path content_dir;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> services;
  int from = 1;          // 1-based first level
  int to = 0;            // 1-based last level; 0: the configured level count
  int repeat_level = 0;  // repeat mode when both are set (1-based)
  int repeat_stage = 0;
  std::optional<std::filesystem::path> out;  // default: <data dir>/Test
  // Game seconds without any clip starting or ending after which the run counts as stuck.
  double stall_seconds = 300;
};

// Runs the autorun; returns the exit status.
int run_autorun(const AutorunOptions& options);

Command add_autorun(CLI::App& cli, SharedOptions& shared);

}  // namespace app
