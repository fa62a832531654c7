// The exit statuses of every dravik command, one table kept by all of them (and shown in --help).
#pragma once

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;        // the work failed (bad content, unreadable store, ...)
inline constexpr int kExitUsage = 2;         // the command line or the script is wrong; nothing ran
inline constexpr int kExitScriptFailed = 3;  // --strict: some script step could not be applied

inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 ok, 1 the work failed, 2 usage error (bad command line or script), "
    "3 script steps failed with --strict.";

}  // namespace app
