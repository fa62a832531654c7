// `dravik notifications`: the reminders the simulated device holds scheduled for a data folder.
#pragma once
#include <filesystem>
#include <string>

#include "app/Commands.h"

namespace app {

// One line per scheduled notification, by delivery time: "when<TAB>channel<TAB>title<TAB>body",
// when as "YYYY-MM-DD HH:MM:SS" local time; a tab, newline or backslash in a text is written \t, \n
// or \\. Returns the exit status; problems go to standard error with their place.
int run_notifications(const std::filesystem::path& data_dir);

Command add_notifications(CLI::App& cli, SharedOptions& shared);

}  // namespace app
