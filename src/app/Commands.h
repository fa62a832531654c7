// The dravik command line: play, prefs and validate, each with its --help.
#pragma once

namespace app {

// Parses the arguments and runs the chosen command; returns the process exit status.
int run_command_line(int argc, char** argv);

}  // namespace app
