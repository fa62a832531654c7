// The dravik command line: play, prefs, validate and the other commands, each with its --help.
//
// Conventions every command keeps: the shared options (--data-dir, --content, -v, -q) are accepted
// before or after the command's name; exit statuses follow app/ExitStatus.h; a bad value is refused
// with the option's name, what it takes and the value given.
#pragma once
#include <filesystem>
#include <functional>

namespace CLI {
class App;
}

namespace app {

// The options every command accepts, wherever they stand on the line.
struct SharedOptions {
  std::filesystem::path data_dir;
  std::filesystem::path content_dir;
  int verbosity = 0;  // -1 quiet (-q), 0 errors, 1 and more: -v, -vv
};

// A command: its CLI11 subcommand (options bound to the command's own state) and what runs when it
// is chosen, returning the exit status.
struct Command {
  CLI::App* app = nullptr;
  std::function<int()> run;
};

// Parses the arguments and runs the chosen command; returns the process exit status.
int run_command_line(int argc, char** argv);

}  // namespace app
